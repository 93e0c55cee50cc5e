// What the Prf* calls (profile_api.cpp) hold beyond each call: the value a
// size query read, for the data query that follows it.
#pragma once

namespace pm {

// Forgets the value a size query cached for the data query after it.
void profile_forget_cached_reading();

}  // namespace pm
