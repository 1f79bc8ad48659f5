#pragma once

#include "support.h"

namespace palvane::tools {

// Each answers the process exit code; argument forms it does not accept throw a Refusal.
int schtasks(const Invocation& call);
int powershell(const Invocation& call);
int tasklist(const Invocation& call);
int taskkill(const Invocation& call);
int tar(const Invocation& call);
int cmd(const Invocation& call);
int where(const Invocation& call);
int conhost(const Invocation& call);
int explorer(const Invocation& call);

} // namespace palvane::tools
