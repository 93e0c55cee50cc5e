// The settings record kept in the user profile for each dial: where the
// client stood on the desktop and the two toggles, under the application
// "vornek" and the dial file's lower-cased base name.
#ifndef VORN_SETTINGS_H
#define VORN_SETTINGS_H

#include <os2.h>

extern char App_name[];

// The record as it lies in the profile: 18 bytes, little-endian, no padding.
struct Clock_settings {
  RECTL client;
  unsigned char show_seconds;
  unsigned char show_titlebar;
};

char* To_lower(const char* source, char* destination);
// The profile key of a file name, in a buffer of 100 bytes; false when the
// base name does not fit (such a dial gets no record).
bool settings_key(const char* file_name, char key[100]);
// What the look-up at start-up found: a record of exactly 18 bytes; none
// (no value, or one of another size); or nothing it could tell, since the
// profile could not be read (held locked by another program, unusable).
enum class Settings_lookup { found, none, unread };
// The stored record for a dial. Asks for the value's size first, so a
// stored value of another size is never loaded.
Settings_lookup find_settings(const char* file_name, Clock_settings& settings);

#endif
