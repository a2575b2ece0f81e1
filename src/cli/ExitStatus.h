#pragma once

// pavlex-cli's exit statuses, for scripts.
namespace ExitStatus {
inline constexpr int Done = 0;        // every file done
inline constexpr int SomeFailed = 1;  // some files failed or were refused
inline constexpr int Usage = 2;       // the command line was wrong
inline constexpr int NotSignedIn = 3; // nobody signed in, or the sign-in failed
inline constexpr int RunFailed = 4;   // network, quota, disk full
} // namespace ExitStatus
