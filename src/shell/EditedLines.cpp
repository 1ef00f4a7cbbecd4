#include "shell/EditedLines.h"

#include <editline/readline.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iostream>
#include <new>
#include <utility>
#include <vector>

#include "shell/History.h"
#include "shell/Signals.h"

namespace minidb::shell {

namespace {

// What the editor hands over through its callbacks, which are plain
// functions: there is one editor per process.
struct Typed {
  bool lineEnded = false;   // `line` holds a line ended by Enter
  bool inputEnded = false;  // the end of input was typed, or the terminal went away
  bool outOfMemory = false;
  int failedRead = 0;
  std::string line;
};

Typed typed;

// The terminal's end-of-input character (Ctrl-D), 0 when it has none.
unsigned char endOfInputKey = 0;

// Whether the editor has taken a key since the prompt was shown: until it
// has, its count of the characters in the line is that of the line before.
bool keyTakenSincePrompt = false;

bool lineIsEmpty() { return !keyTakenSincePrompt || rl_end == 0; }

// The size of the terminal's window as the editor knows it. The editor,
// which has no SIGWINCH handler of its own here, looks it up at each prompt
// and is told of a change before it takes the next key.
winsize knownWindow{};

winsize currentWindow() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return knownWindow;
  return size;
}

void followWindowSize() {
  winsize size = currentWindow();
  if (size.ws_col == knownWindow.ws_col && size.ws_row == knownWindow.ws_row) return;
  knownWindow = size;
  rl_resize_terminal();
}

// The editor decodes what is typed, and encodes what it draws and hands
// over, in the character set of the user's locale, while the rest of the
// shell stays in the "C" locale, whose bytes are all the interpreter knows.
// A "C" or POSIX locale (ASCII only, in which the editor would drop every
// other byte) gives way to UTF-8, what terminals send today.
class EditorLocale {
 public:
  EditorLocale() {
    if (editing == nullptr) editing = makeEditingLocale();
    if (editing != nullptr) previous = ::uselocale(editing);
  }
  ~EditorLocale() {
    if (previous != nullptr) ::uselocale(previous);
  }
  EditorLocale(const EditorLocale&) = delete;
  EditorLocale& operator=(const EditorLocale&) = delete;

 private:
  static locale_t makeEditingLocale() {
    locale_t user = ::newlocale(LC_CTYPE_MASK, "", nullptr);
    if (user != nullptr) {
      std::string codeset = ::nl_langinfo_l(CODESET, user);
      if (codeset != "ANSI_X3.4-1968") return user;
      ::freelocale(user);
    }
    return ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  }

  static locale_t editing;
  locale_t previous = nullptr;
};

locale_t EditorLocale::editing = nullptr;

// Back from being stopped: the user's shell has had the terminal in its own
// modes meanwhile, and may have drawn over the line.
void resumeEditing() {
  // The editor still counts the terminal as in its editing modes: out of
  // them first, so that it sets them again.
  rl_deprep_terminal();
  rl_prep_terminal(1);
  rl_forced_update_display();
  std::fflush(rl_outstream);
}

// One byte of standard input, once there is one; false at a stop signal,
// which ends the wait, or when the terminal gives no more input.
bool readByte(unsigned char& byte) {
  while (true) {
    if (!waitForInput(STDIN_FILENO, true)) {
      if (!takeBackContinue()) return false;
      resumeEditing();
      continue;
    }
    ssize_t count = ::read(STDIN_FILENO, &byte, 1);
    if (count == 1) return true;
    if (count < 0 && errno == EINTR) continue;
    // The terminal has gone away.
    typed.inputEnded = true;
    if (count < 0) typed.failedRead = errno;
    return false;
  }
}

// The editor's way of reading a key. libedit takes what this returns as a
// whole character, so the bytes of one are decoded here, in the editor's
// locale; bytes that form no character are dropped, as the editor's own
// reading drops them. A stop signal reads as the end of input, which
// returns control from the editor to nextLine, where the signal is seen.
// The end-of-input key at an empty line ends the input here, before the
// editor could draw it as "^D".
int readKey(FILE* /*unused*/) {
  std::mbstate_t state{};
  unsigned char byte = 0;
  while (readByte(byte)) {
    followWindowSize();
    if (byte == endOfInputKey && endOfInputKey != 0 && lineIsEmpty()) {
      typed.inputEnded = true;
      return EOF;
    }
    wchar_t character = 0;
    char encoded = static_cast<char>(byte);
    std::size_t decoded = std::mbrtowc(&character, &encoded, 1, &state);
    if (decoded == static_cast<std::size_t>(-2)) continue;  // more bytes to come
    if (decoded == static_cast<std::size_t>(-1)) {
      state = std::mbstate_t{};
      continue;
    }
    return static_cast<int>(character);
  }
  return EOF;
}

// Called by the editor with the line ended by Enter, or with none when the
// end of input was typed at an empty line.
void lineTyped(char* line) {
  // The prompt is down: what runs next prints on a line of its own.
  rl_callback_handler_remove();
  if (line == nullptr) {
    typed.inputEnded = true;
    return;
  }
  try {
    typed.line = line;
    typed.lineEnded = true;
  } catch (const std::bad_alloc&) {
    typed.outOfMemory = true;
  }
  std::free(line);
}

}  // namespace

EditedLines::EditedLines(ShellOutput& shown, std::string historyPath)
    : output(shown), historyFile(std::move(historyPath)) {
  EditorLocale locale;
  // The shell's handlers stay in place (see followWindowSize for the
  // window's size).
  rl_catch_signals = 0;
  rl_catch_sigwinch = 0;
  rl_readline_name = "minidb";
  if (::tcgetattr(STDIN_FILENO, &modesFound) == 0) {
    hasModesFound = true;
    endOfInputKey = modesFound.c_cc[VEOF];
  }
  rl_getc_function = readKey;
  rl_instream = stdin;
  rl_outstream = stdout;
  if (rl_initialize() != 0) return;
  ready = true;
  watchForContinue();
  stifle_history(static_cast<int>(kHistoryLines));
  if (!historyFile.empty()) {
    for (const std::string& line : readHistory(historyFile)) add_history(line.c_str());
  }
}

EditedLines::~EditedLines() {
  hidePrompt();
  // The editor's modes between lines are its own idea of a normal terminal
  // (output line ends as "\r\n", for one); the terminal gets its own back.
  if (hasModesFound) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &modesFound);
  if (historyFile.empty() || typedLines.empty()) return;
  try {
    appendHistory(historyFile, std::vector<std::string>(typedLines.begin(), typedLines.end()));
  } catch (const std::bad_alloc&) {
    // The history is a convenience; the session's log is what must be saved.
  }
}

int EditedLines::readError() const { return typed.failedRead; }

LineSource::Next EditedLines::nextLine(std::string& line) {
  line.clear();
  // Ctrl-C while the last line ran: the prompt is the fresh start.
  takeBackInterrupt();
  typed = Typed{};
  showPrompt();
  while (true) {
    int stopSignal = receivedStopSignal();
    if (stopSignal == SIGINT) {
      // Ctrl-C: the line typed so far is dropped (and at the prompt for
      // more, the statement with it) and the prompt comes again below it.
      takeBackInterrupt();
      hidePrompt();
      typed = Typed{};
      std::cout << '\n';
      if (continuing) return Next::kDropped;
      showPrompt();
      continue;
    }
    if (stopSignal != 0) {
      hidePrompt();
      std::cout << '\n';
      return Next::kStopped;
    }
    if (typed.outOfMemory) throw std::bad_alloc();
    if (typed.lineEnded) {
      // The editor has taken its prompt down already.
      prompting = false;
      line = std::move(typed.line);
      remember(line);
      return Next::kLine;
    }
    if (typed.inputEnded) {
      hidePrompt();
      std::cout << '\n';
      return typed.failedRead != 0 ? Next::kFailed : Next::kEnd;
    }
    EditorLocale locale;
    rl_callback_read_char();
    keyTakenSincePrompt = true;
    std::fflush(rl_outstream);
  }
}

void EditedLines::showPrompt() {
  if (output.isLineOpen()) std::cout << '\n';
  output.flush();
  EditorLocale locale;
  // A continue that came while the line before ran (a .read, say) needs no
  // redrawing: the prompt puts the terminal in the editor's modes afresh.
  takeBackContinue();
  rl_callback_handler_install(prompt(), lineTyped);
  keyTakenSincePrompt = false;
  knownWindow = currentWindow();
  std::fflush(rl_outstream);
  prompting = true;
  // The editor ends the prompt's line when Enter is typed.
  output.lineEnded();
}

void EditedLines::hidePrompt() {
  if (!prompting) return;
  prompting = false;
  EditorLocale locale;
  rl_callback_handler_remove();
  std::fflush(rl_outstream);
}

void EditedLines::remember(const std::string& line) {
  if (line.empty()) return;
  {
    EditorLocale locale;
    add_history(line.c_str());
  }
  if (historyFile.empty()) return;
  typedLines.push_back(line);
  if (typedLines.size() > kHistoryLines) typedLines.pop_front();
}

std::unique_ptr<LineSource> openTerminalLines(int descriptor, ShellOutput& output) {
  if (descriptor == STDIN_FILENO && ::isatty(STDOUT_FILENO) == 1) {
    auto editor = std::make_unique<EditedLines>(output, historyFilePath());
    if (editor->isReady()) return editor;
  }
  return std::make_unique<TerminalLines>(descriptor, output);
}

}  // namespace minidb::shell
