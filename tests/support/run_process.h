// Runs a program as a child process with extra environment variables and
// collects its exit status and output.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace test {

struct Process_result {
  int status = -1;  // exit status, or -1 if it did not exit normally
  std::string out, err;
};

struct Child {
  int pid = -1;
  int out_fd = -1, err_fd = -1;
};

// With `as_user` >= 0 the child runs as that user (and group of the same
// number), which needs the caller to be the superuser; it exits with 126
// when it cannot.
Child spawn(const std::string& program, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env, int as_user = -1);
Process_result wait_for(Child& c);
inline Process_result run(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env = {}, int as_user = -1) {
  Child c = spawn(program, args, env, as_user);
  return wait_for(c);
}

std::string vorn_binary();

}  // namespace test
