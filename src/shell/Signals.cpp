#include "shell/Signals.h"

#include <poll.h>
#include <signal.h>

#include <cerrno>

#include "types/Interruption.h"

namespace minidb::shell {

namespace {

volatile sig_atomic_t stopSignal = 0;
volatile sig_atomic_t continued = 0;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void recordStopSignal(int signalNumber) {
  // The other stop signals are blocked while this runs, so nothing races.
  if (stopSignal == 0 || stopSignal == SIGINT) stopSignal = signalNumber;
  // Each stops the statement or command that runs. Whether the session
  // ends too is the read loop's business: at a terminal a SIGINT only
  // brings the prompt back.
  requestInterrupt();
}

void recordContinue(int /*signalNumber*/) { continued = 1; }

sigset_t stopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signalNumber : kStopSignals) sigaddset(&set, signalNumber);
  return set;
}

// The signals that end a wait for input.
sigset_t wakingSignalSet() {
  sigset_t set = stopSignalSet();
  sigaddset(&set, SIGCONT);
  return set;
}

bool isIgnored(int signalNumber) {
  struct sigaction current {};
  return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void installSignalHandlers() {
  struct sigaction stop {};
  stop.sa_handler = recordStopSignal;
  stop.sa_mask = stopSignalSet();
  // No SA_RESTART: a read or a write that waits is interrupted (EINTR), so
  // the loop gets to look at the record.
  stop.sa_flags = 0;
  for (int signalNumber : kStopSignals) {
    if (!isIgnored(signalNumber)) sigaction(signalNumber, &stop, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

int receivedStopSignal() { return stopSignal; }

void takeBackInterrupt() {
  sigset_t set = stopSignalSet();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &set, &previous);
  if (stopSignal == SIGINT) {
    stopSignal = 0;
    // The interrupt it requested is done with too: it must not stop the
    // next statement.
    clearInterruptRequest();
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

bool waitForInput(int fd, bool endAtContinue) {
  // With the signals that end the wait blocked, one that arrives after the
  // look at the record stays pending until ppoll unblocks it, and then
  // interrupts the wait: none can slip in between the look and the wait.
  sigset_t set = wakingSignalSet();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &set, &previous);
  auto ended = [endAtContinue] { return stopSignal != 0 || (endAtContinue && continued != 0); };
  if (!ended()) {
    pollfd input{fd, POLLIN, 0};
    while (ppoll(&input, 1, nullptr, &previous) < 0 && errno == EINTR && !ended()) {
    }
  }
  bool ready = !ended();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ready;
}

void watchForContinue() {
  struct sigaction watch {};
  watch.sa_handler = recordContinue;
  sigemptyset(&watch.sa_mask);
  // Other calls go on as if nothing happened; ppoll, which is never
  // restarted, still returns.
  watch.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &watch, nullptr);
}

bool takeBackContinue() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGCONT);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &set, &previous);
  bool wasContinued = continued != 0;
  continued = 0;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return wasContinued;
}

}  // namespace minidb::shell
