// The whole clock window, built as the program builds it, on a fresh
// headless desktop with its own profile file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "clock_fixture.h"

namespace test {

class Program_test : public Clock_test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The clock window as the program makes it, on the bitmap file `path`;
  // the window keeps the very text of `file`, as it keeps argv[1].
  std::unique_ptr<Clock_window> start(const std::string& path);
  // Writes a 24-bit bitmap file of one colour.
  std::string make_bmp(const std::string& name, int w, int h, uint32_t rgb);
  // The record stored for a key, or empty when there is none.
  std::string record(const std::string& key);
  void store(const std::string& key, const std::string& bytes);
  // The client rectangle on the desktop, as the clock reckons it.
  static RECTL client_rect(Clock_window& c);
  // Closes as the menu's Close does and runs the loop to its end.
  void close(Clock_window& c);
  // Chooses item `id` of the clock's popup menu as a user would: a right
  // click on the client, then the keyboard.
  void choose_from_menu(Clock_window& c, USHORT id);
  // The texts of the message boxes up at this moment, each with its controls'.
  static std::vector<std::string> message_box_texts();
  Temp_dir dir;
  std::string ini;
  std::string file;
};

// An 18-byte record.
std::string settings_bytes(LONG x0, LONG y0, LONG x1, LONG y1, unsigned char seconds,
                           unsigned char titlebar);

}  // namespace test
