// The request to interrupt the work that runs: one process-wide flag, which
// a signal handler may set (the shell's sets it at SIGTERM and SIGHUP), and
// which the library's long loops look at through checkInterrupt().
//
// A set flag interrupts only work inside an InterruptibleSection: there
// checkInterrupt() throws Interrupted, and whoever opened the section
// catches it and reports the work as interrupted. The work that looks must
// have changed nothing anyone sees by then: checks stand where results are
// still being built aside, never while a change is being applied. Outside
// any section (the engine's own members, report mode) a set flag changes
// nothing.
#pragma once

#include <atomic>
#include <cstddef>

namespace minidb {

// What checkInterrupt throws.
struct Interrupted {};

namespace interruption {

// Lock-free, so that a signal handler may set it.
inline std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

inline thread_local int openSections = 0;

}  // namespace interruption

// Sets the flag; async-signal-safe. It stays set until cleared.
inline void requestInterrupt() noexcept {
  interruption::requested.store(true, std::memory_order_relaxed);
}

inline void clearInterruptRequest() noexcept {
  interruption::requested.store(false, std::memory_order_relaxed);
}

inline bool interruptRequested() noexcept {
  return interruption::requested.load(std::memory_order_relaxed);
}

// While one lives (on this thread), checkInterrupt throws when the flag is
// set. Sections nest.
class InterruptibleSection {
 public:
  InterruptibleSection() noexcept { ++interruption::openSections; }
  ~InterruptibleSection() { --interruption::openSections; }
  InterruptibleSection(const InterruptibleSection&) = delete;
  InterruptibleSection& operator=(const InterruptibleSection&) = delete;
};

// While one lives (on this thread), no section is open: for a change that
// must run to its end once it has begun, inside a section's work.
class UninterruptibleSection {
 public:
  UninterruptibleSection() noexcept : saved(interruption::openSections) {
    interruption::openSections = 0;
  }
  ~UninterruptibleSection() { interruption::openSections = saved; }
  UninterruptibleSection(const UninterruptibleSection&) = delete;
  UninterruptibleSection& operator=(const UninterruptibleSection&) = delete;

 private:
  int saved;
};

// Throws Interrupted when the flag is set inside an interruptible section.
// One load and a branch otherwise: cheap enough for a loop's every step.
inline void checkInterrupt() {
  if (interruptRequested() && interruption::openSections > 0) [[unlikely]] {
    throw Interrupted{};
  }
}

// checkInterrupt at every 4096th value of a loop's counter `step`, for loops
// whose steps are only a few instructions each.
inline void checkInterruptEvery(std::size_t step) {
  if ((step & 4095) == 0) checkInterrupt();
}

}  // namespace minidb
