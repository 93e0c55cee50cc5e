// Where the user profile lives on disk, and making the folders of the
// default location.
#pragma once

#include <string>

namespace pm {

struct Profile_location {
  // The database file; empty when no location could be worked out (no home
  // folder), which makes every profile call fail.
  std::string path;
  // The folders the default location needs, outermost first. Empty for a
  // path named by USER_INI: a folder the user named and that is missing is
  // an error, not something to make up.
  std::string config_home;  // $XDG_CONFIG_HOME or ~/.config
  std::string own_folder;   // <config_home>/vorn
  // Why path is empty.
  std::string problem;
};

// Reads the environment now: USER_INI when it is set and not empty, else
// $XDG_CONFIG_HOME/vorn/user.ini.db, with XDG_CONFIG_HOME taken only when it
// is an absolute path (as the XDG rules say) and ~/.config otherwise.
Profile_location user_profile_location();

// Makes the default location's folders that are missing, private to the
// user (mode 0700). Does nothing for a USER_INI path. On failure returns
// false and says why in reason.
bool make_profile_folders(const Profile_location& where, std::string& reason);

}  // namespace pm
