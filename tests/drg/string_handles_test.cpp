// String handles: what goes in comes out, cut to the caller's room, and a
// handle that is not (or no longer) live reads as nothing.
#include "drg/string_handles.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "pmdrg.h"

namespace {

// Adds, reads and deletes string handles and checks both the returned lengths and the bytes left
// in the caller's buffer. DrgQueryStrName returns the bytes it copied without the terminator,
// while DrgQueryStrNameLen gives the full length whatever the room. Buffers are filled beforehand
// where a test must show which bytes were written and which were left alone.
TEST(String_handles, round_trip_keeps_a_copy) {
  std::string text = "/home/user/dials/";
  HSTR h = DrgAddStrHandle(text.c_str());
  ASSERT_NE(h, NULLHANDLE);
  text.assign(text.size(), 'x');  // the handle holds its own copy

  char buf[64];
  EXPECT_EQ(DrgQueryStrName(h, sizeof buf, buf), 17u);
  EXPECT_STREQ(buf, "/home/user/dials/");
  EXPECT_EQ(DrgQueryStrNameLen(h), 17u);
  EXPECT_TRUE(DrgDeleteStrHandle(h));
}

// Equal text does not share a handle, so every add needs a delete of its own.
TEST(String_handles, each_call_makes_its_own_handle) {
  HSTR a = DrgAddStrHandle("Bitmap");
  HSTR b = DrgAddStrHandle("Bitmap");
  ASSERT_NE(a, NULLHANDLE);
  ASSERT_NE(b, NULLHANDLE);
  EXPECT_NE(a, b);
  EXPECT_TRUE(DrgDeleteStrHandle(a));
  char buf[16];
  EXPECT_EQ(DrgQueryStrName(b, sizeof buf, buf), 6u) << "deleting one must not take the other";
  EXPECT_STREQ(buf, "Bitmap");
  EXPECT_TRUE(DrgDeleteStrHandle(b));
}

TEST(String_handles, empty_string_is_a_valid_name) {
  HSTR h = DrgAddStrHandle("");
  // A length of 0 is also what a bad handle reads as; a handle other than NULLHANDLE and a delete
  // that succeeds are what set an empty name apart.
  ASSERT_NE(h, NULLHANDLE);
  char buf[4] = "abc";
  EXPECT_EQ(DrgQueryStrName(h, sizeof buf, buf), 0u);
  EXPECT_STREQ(buf, "");
  EXPECT_TRUE(DrgDeleteStrHandle(h));
}

// The drop handler reads names into a CCHMAXPATH buffer: a name of 259 bytes
// fits with its terminator, longer ones are cut to 259.
TEST(String_handles, query_cuts_to_the_room_and_terminates) {
  struct Case {
    size_t length;
    size_t copied;
  } cases[] = {{0, 0}, {1, 1}, {258, 258}, {259, 259}, {260, 259}, {261, 259}, {5000, 259}};
  for (const Case& c : cases) {
    std::string name(c.length, 'n');
    // The different last byte shows where a cut falls: at length 259 the 'z' is still copied, at
    // 260 it is lost. An empty name has no last byte to set.
    if (c.length) name.back() = 'z';
    HSTR h = DrgAddStrHandle(name.c_str());
    ASSERT_NE(h, NULLHANDLE);
    // The eight bytes beyond the stated room keep their '#' unless the call writes too far.
    char buf[CCHMAXPATH + 8];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(DrgQueryStrName(h, CCHMAXPATH, buf), c.copied) << "length " << c.length;
    EXPECT_EQ(buf[c.copied], '\0') << "length " << c.length;
    EXPECT_EQ(std::string(buf, c.copied), name.substr(0, c.copied)) << "length " << c.length;
    EXPECT_EQ(buf[CCHMAXPATH], '#') << "wrote past the room, length " << c.length;
    EXPECT_EQ(DrgQueryStrNameLen(h), c.length);
    DrgDeleteStrHandle(h);
  }
}

// The room includes the terminator, so a room of 2 takes one character of "abc". A null buffer
// gets nothing, whatever room is claimed.
TEST(String_handles, small_rooms) {
  HSTR h = DrgAddStrHandle("abc");
  char buf[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(DrgQueryStrName(h, 0, buf), 0u);
  EXPECT_EQ(buf[0], '#') << "cb 0 copies nothing, not even the terminator";
  EXPECT_EQ(DrgQueryStrName(h, 1, buf), 0u);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(buf[1], '#');
  EXPECT_EQ(DrgQueryStrName(h, 2, buf), 1u);
  EXPECT_STREQ(buf, "a");
  EXPECT_EQ(DrgQueryStrName(h, 16, nullptr), 0u);
  DrgDeleteStrHandle(h);
}

TEST(String_handles, bad_handles_read_as_empty) {
  HSTR deleted = DrgAddStrHandle("gone");
  ASSERT_TRUE(DrgDeleteStrHandle(deleted));
  // Three kinds of bad handle: null, once valid, and a number not handed out here. Each must still
  // terminate the buffer, or the caller would go on to read its old contents as a name.
  for (HSTR h : {HSTR{NULLHANDLE}, deleted, HSTR{0xFFFFFFF0u}}) {
    char buf[8] = "garbage";
    EXPECT_EQ(DrgQueryStrName(h, sizeof buf, buf), 0u) << h;
    EXPECT_STREQ(buf, "") << h;
    EXPECT_EQ(DrgQueryStrNameLen(h), 0u) << h;
    EXPECT_FALSE(DrgDeleteStrHandle(h)) << h;
  }
  EXPECT_EQ(DrgAddStrHandle(nullptr), NULLHANDLE);
}

TEST(String_handles, deleted_handles_are_released) {
  // The count is compared with its value at the start, so handles that are already live do not
  // matter.
  size_t before = pm::live_string_handle_count();
  HSTR a = DrgAddStrHandle("a"), b = DrgAddStrHandle("b");
  EXPECT_EQ(pm::live_string_handle_count(), before + 2);
  DrgDeleteStrHandle(a);
  DrgDeleteStrHandle(b);
  EXPECT_EQ(pm::live_string_handle_count(), before);
}

}  // namespace
