// The command interpreter: statement lines in, reports on standard output.
//
// parse logs a line in the engine's command log, splits it into tokens at
// whitespace, echoes them, checks that the statement ends with ";" and hands
// it by its leading keyword to a statement handler. Handlers read the
// statement with its reader (the one readStatement uses, see
// grammar/StatementGrammar.h) and print what it recorded; none of them
// changes a table. Each takes a token list and returns one on every path:
// for INSERT, CREATE, DELETE and UPDATE, the tokens it did not consume,
// which the dispatcher reports as the arguments.
//
// A handler that runs out of tokens before its statement is complete prints
// "Syntax error!" and a line end once and returns what it has not consumed
// (possibly nothing). No input makes the interpreter throw or read past the
// end of a list.
#pragma once

#include <string>
#include <vector>

namespace minidb {

// The interpreter reaches the engine only to log lines (storeCommands); a
// declaration keeps the catalog, the algebra and the storage classes out of
// the statement handlers.
class DBEngine;

using TokenList = std::vector<std::string>;

// Logs `line` with engine.storeCommands, then tokenizes and dispatches it.
void parse(std::string line, DBEngine& engine);

// parse, telling whether `line` is a statement that ends a session
// (isExitStatement of its tokens). The line is tokenized once.
bool parseReportingExit(std::string line, DBEngine& engine);

// Whether `tokens` make a statement that ends a session: the first token is
// "EXIT" and the last ";", whatever stands between them.
bool isExitStatement(const TokenList& tokens);

// The tokens of `line`, split at whitespace (space, \t, \n, \v, \f, \r) as
// splitTokens splits them; prints "TokenList: " and each token followed by two
// blanks, with no line end.
TokenList tokenize(std::string line);

// The dispatcher: reports a statement whose last token is not ";" (or that
// has no tokens), and otherwise runs every handler whose keyword the
// statement's first token is, as the list stands after the earlier branches.
void par_line(TokenList tokens);

// Prints "TokenList: " and a line end, then each token and a line end.
void displayTokenList(TokenList tokens);

// INSERT INTO name VALUES FROM ( {value [,]} )   or
// INSERT INTO name VALUES FROM RELATION {token} ;
TokenList insertCMD(TokenList tokens);
// CREATE TABLE name ( {[,] name type} ) [PRIMARY KEY ( {[,] name} )]
TokenList createCMD(TokenList tokens);
// DELETE FROM name [WHERE ( {left right op} )]
TokenList deleteCMD(TokenList tokens);
// UPDATE name SET [( {name = value [,]} )] [WHERE ( {left right op} )]
TokenList updateCMD(TokenList tokens);

// The single-relation statements; each receives the whole statement and
// returns it unchanged.
// SHOW name ;
TokenList showCMD(TokenList tokens);
// EXIT ;
TokenList exitCMD(TokenList tokens);
// OPEN ;
TokenList openCMD(TokenList tokens);
// SAVE name ;
TokenList saveCMD(TokenList tokens);
// CLOSE name ;
TokenList closeCMD(TokenList tokens);

}  // namespace minidb
