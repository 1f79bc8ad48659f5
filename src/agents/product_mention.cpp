/*
 * Lower-cases the whole text first, so the product name matches in any letter case.
 */
#include "agents/product_mention.h"

#include "text/unicode.h"

namespace palvane::agents {

bool mentions_palvane(std::string_view text) {
  return text::to_lower(text).find("palvane") != std::string::npos;
}

} // namespace palvane::agents
