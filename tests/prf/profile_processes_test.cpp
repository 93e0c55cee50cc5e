// Several clocks closing at once, and a clock killed while it writes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "profile_fixture.h"
#include "profile_lock.h"

namespace prf_test {
namespace {

using Processes = Profile_test;

// Runs body in a child process and returns its pid; the child's exit status
// is what body returns. _exit keeps the child out of the test runner's
// clean-up.
template <typename Body>
pid_t spawn(Body&& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

int exit_status(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(Processes, EightWritersAtTheSameMomentAllSucceed) {
  constexpr int writers = 8, rounds = 4;
  int barrier[2];
  ASSERT_EQ(pipe(barrier), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < writers; ++i) {
    children.push_back(spawn([&, i] {
      close(barrier[1]);
      char ignored;
      // Everybody waits here until the parent closes its end.
      if (read(barrier[0], &ignored, 1) != 0) return 3;
      for (int round = 0; round < rounds; ++round) {
        std::string value = "clock " + std::to_string(i) + " round " + std::to_string(round);
        if (!put("vornek", "clock" + std::to_string(i) + ".bmp", bytes_of(value))) return 1;
      }
      return 0;
    }));
    ASSERT_GT(children.back(), 0);
  }
  close(barrier[0]);
  close(barrier[1]);
  for (int i = 0; i < writers; ++i) EXPECT_EQ(exit_status(children[i]), 0) << "writer " << i;
  for (int i = 0; i < writers; ++i) {
    std::string last = "clock " + std::to_string(i) + " round " + std::to_string(rounds - 1);
    EXPECT_EQ(get("vornek", "clock" + std::to_string(i) + ".bmp"), bytes_of(last));
  }
}

// A value that can tell whether it is whole: sequence number, its own
// length, a body made from the number, and a checksum of all that. Lengths
// vary up to a few pages so a write spans several database pages.
uint64_t checksum(const unsigned char* bytes, size_t size) {
  uint64_t hash = 1469598103934665603ull;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

Bytes sealed_value(uint64_t sequence) {
  uint32_t length = uint32_t(20 + (sequence * 7919) % 200000);
  Bytes value(length);
  std::memcpy(value.data(), &sequence, 8);
  std::memcpy(value.data() + 8, &length, 4);
  for (size_t i = 12; i < length - 8; ++i) value[i] = static_cast<unsigned char>(sequence + i);
  uint64_t seal = checksum(value.data(), length - 8);
  std::memcpy(value.data() + length - 8, &seal, 8);
  return value;
}

// The sequence number of a whole value, or nothing for a torn or foreign one.
std::optional<uint64_t> unseal(const Bytes& value) {
  if (value.size() < 20) return std::nullopt;
  uint64_t sequence, seal;
  uint32_t length;
  std::memcpy(&sequence, value.data(), 8);
  std::memcpy(&length, value.data() + 8, 4);
  std::memcpy(&seal, value.data() + value.size() - 8, 8);
  if (length != value.size() || seal != checksum(value.data(), value.size() - 8))
    return std::nullopt;
  return sequence;
}

TEST_F(Processes, WriterKilledAtAnyMomentLeavesTheOldOrTheNewValue) {
  constexpr int kills = 50;
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> delay_us(0, 4000);
  ASSERT_TRUE(put("vornek", "dial.bmp", sealed_value(0)));
  ASSERT_TRUE(put("vornek", "other.bmp", bytes_of("untouched")));
  uint64_t committed = 0;
  for (int kill_round = 0; kill_round < kills; ++kill_round) {
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    pid_t writer = spawn([&] {
      close(started[0]);
      for (uint64_t sequence = committed + 1;; ++sequence) {
        if (!put("vornek", "dial.bmp", sealed_value(sequence))) return 1;
        // After the first write the parent knows the loop is running.
        if (sequence == committed + 1 && write(started[1], "x", 1) != 1) return 2;
      }
    });
    ASSERT_GT(writer, 0);
    close(started[1]);
    char signal_byte;
    bool running = read(started[0], &signal_byte, 1) == 1;
    close(started[0]);
    usleep(useconds_t(delay_us(random)));
    kill(writer, SIGKILL);
    ASSERT_EQ(exit_status(writer), 128 + SIGKILL);
    ASSERT_TRUE(running) << "the writer failed before its first value";

    ASSERT_EQ(test::profile_integrity(path), "ok") << "after kill " << kill_round;
    std::optional<Bytes> value = get("vornek", "dial.bmp");
    ASSERT_TRUE(value) << "after kill " << kill_round;
    std::optional<uint64_t> sequence = unseal(*value);
    ASSERT_TRUE(sequence) << "torn value after kill " << kill_round;
    // The writer committed at least its first value before it was killed,
    // and nothing ever goes back to an older one.
    ASSERT_GT(*sequence, committed) << "after kill " << kill_round;
    committed = *sequence;
  }
  EXPECT_EQ(get("vornek", "other.bmp"), bytes_of("untouched"));
}

}  // namespace
}  // namespace prf_test
