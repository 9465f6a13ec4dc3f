#pragma once

#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "util/Error.h"

namespace kestrane {

// The words of errors. Each action, reason, role and common system reason has a name (the
// key of its translation) and an English template (a reason's beside it, in its layer's
// table of ReasonWords: ErrorReason.h); the window takes the other language's
// templates from its translation file and fills them in with FillErrorText, the command
// line shows ErrorText (English).
//
// Templates name the facts: {file}, {other}, {text}, {1}, {2} and {3} (numbers), {x1} and
// {x2} (positions in hex, "0x1FFFE"), {h1} and {h2} (the same without "0x"), {cause} (the
// words of the reason facts.cause names, filled with the same facts), {role} (the role's noun), {a role}
// (with its article), {part} (a part of a file) and {system} (the system's reason). "{1:byte|bytes}"
// is the word that goes with number 1: of two forms the first is for 1 alone (English), of
// three they are for 1, 21 ..., for 2 to 4, 22 to 24 ..., and for the rest (Russian).
struct ErrorWords {
    const char* name;
    std::string_view english;
};

std::span<const ErrorWords> ErrorActionWords();  // by ErrorAction

// A file role's noun alone ("palette file") and with its article ("a palette file").
struct FileRoleWords {
    const char* name;
    std::string_view noun;
    std::string_view withArticle;
};
std::span<const FileRoleWords> FileRoleTable();  // by FileRole
std::span<const ErrorWords> FilePartWords();     // by FilePart

// The common errno values, worded: the name is the errno's ("ENOENT").
struct SystemReasonWords {
    int value;
    const char* name;
    std::string_view english;
};
std::span<const SystemReasonWords> SystemReasonTable();

// The entry of the table that words this system error, or nullptr when the table has none
// (the system's own text is shown then).
const SystemReasonWords* FindSystemReason(std::error_code error);

// The system's own text for an error the table does not word, as the end of a sentence.
std::string SystemText(std::error_code error);

// The error code of a fault injected by a test.
std::error_code InjectedFault();

// The templates of one language, looked up by the entries above.
struct ErrorLanguage {
    std::string_view (*action)(ErrorAction);
    std::string_view (*reason)(ErrorReason);
    std::string_view (*role)(FileRole, bool withArticle);
    std::string_view (*part)(FilePart);
    std::string_view (*system)(const SystemReasonWords&);  // a worded system reason
};

// The English templates, for a front end that words a few reasons its own way.
const ErrorLanguage& EnglishErrorLanguage();

// The message in the given language: the action's template, ": ", the reason's and "."; a
// reason without action is the whole message.
std::string FillErrorText(const ErrorLanguage& language, ErrorAction action, ErrorReason reason,
                          const ErrorFacts& facts);

// The facts with each file named by its last component ("game.bin" for
// "/home/ann/roms/game.bin"), as the window names files; the command line says the names as
// given. A program's name (Start, EmulatorNotFound) and a name without one (a folder's
// "sub/") stay whole.
ErrorFacts FactsByFileName(ErrorAction action, ErrorReason reason, const ErrorFacts& facts);

// The message in English.
std::string ErrorText(ErrorAction action, ErrorReason reason, const ErrorFacts& facts);
inline std::string ErrorText(const Error& error) {
    return ErrorText(error.action(), error.reason(), error.facts());
}

}  // namespace kestrane
