// The local time zone, read once and read again only when it changes.
//
// While TZ is unset, glibc's localtime() looks at /etc/localtime again on
// every call (a stat, a string copy and a free), which for a clock is one
// path walk a second for a file that changes a few times a year. Named in
// TZ, the same file is read once. So, with TZ unset, follow_local_zone()
// names it there (which means the same zone) and watches its folder with
// inotify; the queue has the driver's wait() watch local_zone_fd() beside
// the display, and when the file was replaced or written,
// take_local_zone_change() has the zone read again, so the next localtime()
// shows the new zone's time. A TZ the user set is
// left alone: it already names a zone that does not change under us.
#pragma once

namespace pm {

inline constexpr const char* kSystemZoneFile = "/etc/localtime";

// Starts following the zone in `zone_file` (once; later calls do nothing).
void follow_local_zone(const char* zone_file = kSystemZoneFile);
// Stops watching and puts TZ back as it was.
void release_local_zone();
// The watch's descriptor, for the queue's wait; -1 when not watching.
int local_zone_fd();
// Takes what the watch reported, without waiting; when the zone file (or,
// for a link, the file it names) changed, the zone is read again. True then.
bool take_local_zone_change();

}  // namespace pm
