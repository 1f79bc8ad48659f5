#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace palvane::testing {

// A long-running helper process (a fake server, a D-Bus session) whose standard input and output
// are pipes to this process; its standard error is this process's. It is told to end by closing
// its input, which also happens when this process dies, so it never outlives its test.
class PipedChild {
public:
  // The program is looked up on the search path.
  explicit PipedChild(const std::vector<std::string>& argv);
  // Closes the child's input and waits for it; kills it if it has not ended a few seconds later.
  ~PipedChild();
  PipedChild(const PipedChild&) = delete;
  PipedChild& operator=(const PipedChild&) = delete;

  // The next line of the child's output, without its newline; throws when the output ends.
  std::string read_line();

  // Leaves the child running when this object goes; it ends once this process has ended.
  void release();

private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffered_;
};

} // namespace palvane::testing
