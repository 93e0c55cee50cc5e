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

Child spawn(const std::string& program, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env);
Process_result wait_for(Child& c);
inline Process_result run(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env = {}) {
  Child c = spawn(program, args, env);
  return wait_for(c);
}

std::string vorn_binary();

}  // namespace test
