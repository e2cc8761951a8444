// The crash marker gond.baj in the working directory. A run creates it and
// holds a lock on it until it ends; a marker nobody holds was left by a run
// that died, and in local mode its index files are then rebuilt. (A lock is
// needed because a second run could otherwise not tell a running instance
// from a crashed one: the file alone looks the same in both cases.)
#pragma once

namespace app {

enum class MarkerState { kAbsent, kHeldByRunningInstance, kLeftByCrash };

// What the marker in the working directory says now.
MarkerState crash_marker_state();
// Creates the marker (when missing) and holds its lock for this run. False
// when it could not be created.
bool hold_crash_marker();
// Deletes the marker at a normal end and drops the lock.
void remove_crash_marker();
// Drops the lock without deleting the marker (an abnormal end).
void release_crash_marker();

// Deletes every "*.??x" file in the working directory.
void delete_index_files_here();

}  // namespace app
