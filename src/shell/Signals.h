// The signals that stop the shell, handled as a careful Unix program does:
// the handler only records the signal; the read loop looks at the record
// between lines, and a read that is waiting for input returns when one
// arrives.
//
// SIGINT, SIGTERM and SIGHUP are stop signals (a shell started with one of
// them ignored keeps it ignored). Each also requests an interrupt
// (types/Interruption.h), which stops the statement that runs. SIGPIPE and SIGXFSZ are
// ignored, so that a write to a closed pipe fails with EPIPE and one past the file size limit with
// EFBIG, instead of ending the process. SIGCONT is recorded only for the line editor, which asks
// for it (watchForContinue).
#pragma once

namespace minidb::shell {

// Installs the handlers; call once, before the first line is read.
void installSignalHandlers();

// The stop signal received and not taken back, 0 while there is none: the
// first one, except that SIGTERM or SIGHUP takes the place of a SIGINT.
int receivedStopSignal();

// Forgets a SIGINT that has done its work (at a terminal it only drops the
// line being typed or stops the line that runs), and the interrupt it
// requested. Another stop signal stays recorded, and so does its interrupt.
void takeBackInterrupt();

// Waits until `fd` has input to read (or its end, or an error) and returns
// true, or returns false as soon as a stop signal is recorded, also one that
// arrived just before the wait, or, with `endAtContinue` once
// watchForContinue() was called, as soon as a SIGCONT is. Only the line
// editor asks for the latter: any other wait goes on through a SIGCONT.
bool waitForInput(int fd, bool endAtContinue);

// From now on records SIGCONT, which comes when the shell goes on after it
// was stopped (Ctrl-Z, then `fg`): a line editor must then put the terminal
// back into its own modes, which the user's shell changed meanwhile.
void watchForContinue();

// Whether a SIGCONT was recorded; forgets it.
bool takeBackContinue();

}  // namespace minidb::shell
