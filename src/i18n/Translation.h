#pragma once

#include <string>
#include <string_view>

namespace kestrane::i18n {

// The Russian text kestrane_ru.ts gives a key (a text's name, or "ErrorReason.FileMissing"
// for the words of errors); empty when it gives none. The window reads it from the compiled
// kestrane_ru.qm through Qt (QtTranslationFile.cpp); the page has it compiled in, turned
// into a table at build time (make-russian-table.py), so it needs no Qt.
std::string RussianText(std::string_view key);

}  // namespace kestrane::i18n
