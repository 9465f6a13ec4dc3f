#include "i18n/Texts.h"

#include <array>
#include <cstddef>

#ifndef KESTRANE_VERSION_TEXT
#define KESTRANE_VERSION_TEXT "1.02"
#endif

namespace kestrane::i18n {
namespace {

struct Entry {
    TextId id;
    std::string_view english;
    std::string_view russian;  // empty: the same as English
};

#define KESTRANE_WEB "https://kestrane.example.org"
#define KESTRANE_FORUM "https://forum.kestrane.example.org"

// One row per text, in the order of TextId (checked by the tests through Text()).
constexpr std::array<Entry, static_cast<size_t>(TextId::Count)> Table{{
    {TextId::FormCaption, "Kestrane version " KESTRANE_VERSION_TEXT,
     "Kestrane версия " KESTRANE_VERSION_TEXT},
    {TextId::GroupBox1, " Main menu ", " Главное меню "},
    {TextId::GroupBox2, " Palette ", " Палитра "},
    {TextId::GroupBox3, "Intro parameters ", "Параметры интро "},
    {TextId::BitBtn1, "Open Rom", "Открыть Rom"},
    {TextId::BitBtn2, "Insert Intro", "Вставить Интро"},
    {TextId::BitBtn3, "About...", "О программе..."},
    {TextId::BitBtn4, "Insert intro pointer", "Вставить указатель"},
    {TextId::BitBtn7, "Own picture", "Своя картинка"},
    {TextId::BitBtn8, "&Reload bmp", "&Обновить bmp"},
    {TextId::BitBtn9, "&Save bmp", "&Сохранить bmp"},
    {TextId::Button1, "Reload palette", "Перезагрузить"},
    {TextId::Button2, "Save palette", "Сохранить"},
    {TextId::Button3, "Open 320x224 bmp", "Открыть 320x224 bmp"},
    {TextId::Button4, "Convert bmp to bin", "Конверсия bmp в bin"},
    {TextId::Button5, "Import palette from file", "Импорт из файла"},
    {TextId::Button6, "Export palette to file", "Экспорт в файл"},
    {TextId::Button9, "Save intro parameters", "Сохранить параметры интро"},
    {TextId::StaticText19, "1 (Tr)", "1 (Пр)"},
    {TextId::StaticText20, "The speed of image appearancer:", "Скорость появления картинки:"},
    {TextId::CheckBox8, "Auto-rewind image", "Автоперемотка картинки"},

    {TextId::RomPlaceholder, "Please select Rom...", "Пожалуйста, выберите Rom..."},
    {TextId::IntroPointerPlaceholder, "Intro pointer: hex", "Указатель: hex"},
    {TextId::LogoAddressPlaceholder, "Logo address: hex", "Адрес лого: hex"},
    {TextId::PaletteAddressPlaceholder, "Palette address: hex", "Адрес палитры: hex"},
    {TextId::IntroPointerPrefix, "Intro pointer: ", "Указатель: "},
    {TextId::LogoAddressPrefix, "Logo address: ", "Адрес лого: "},
    {TextId::PaletteAddressPrefix, "Palette address: ", "Адрес палитры: "},

    {TextId::TransparentPrefix, "The transparent color = ", "Прозрачный цвет = "},
    {TextId::TransparentSuffix, " palette color", " цвету палитры"},

    {TextId::IntroInserted, "Work is complete!\r\n\r\nNow insert intro pointer!",
     "Операция закончена!\r\n\r\nТеперь вставьте указатель на интро!"},
    {TextId::PointerInserted, "Insertion complete!\r\n\r\nTry to open Rom!",
     "Вставка завершена!\r\n\r\nПопробуйте запустить Rom!"},
    {TextId::ParametersSaved, "     Intro parameters saved!     ", "     Параметры интро сохранены!     "},
    {TextId::PaletteSaved, "     Palette saved!     ", "     Палитра сохранена!     "},
    {TextId::PaletteExported, "Palette file %1 exported!", "Файл палитры %1 экспортирован!"},
    {TextId::PaletteImported, "Palette file %1 imported!", "Файл палитры %1 импортирован!"},
    {TextId::PixelMapSaved, "Pixel Map %1 saved!", "Карта пикселей %1 сохранена!"},
    {TextId::PictureInserted, "Work complete!", "Изображение вставлено!"},
    {TextId::PictureTooBig, "Error! File size > 36352 bites!", "Ошибка! Размер файла > 36352 байт!"},
    {TextId::PictureSizeWrong, "The image size should be 320x224 pixels!",
     "Размер изображения должен быть 320x224 пикселей!"},
    {TextId::AboutText,
     "Kestrane  version " KESTRANE_VERSION_TEXT "\r\n\r\nWeb site: " KESTRANE_WEB "\r\nForum: " KESTRANE_FORUM
     "\r\n\r\n(c) Kestrane developers",
     "Kestrane  версия " KESTRANE_VERSION_TEXT "\r\n\r\nНаш сайт: " KESTRANE_WEB "\r\nФорум: " KESTRANE_FORUM
     "\r\n\r\n(c) Разработчики Kestrane"},

    {TextId::TransparentDesignCaption, "The transparent color = palette color:", ""},
    {TextId::CheckBox1, "32bit image", ""},
    {TextId::CheckBox2, "24bit image", ""},
    {TextId::CheckBox3, "16bit image", ""},
    {TextId::CheckBox4, "15bit image", ""},
    {TextId::CheckBox5, "8bit image", ""},
    {TextId::CheckBox6, "4bit image", ""},
    {TextId::CheckBox7, "invert colors", ""},
    {TextId::CheckBox9, "Greyscale", ""},
    {TextId::ArrowLeft, "<", ""},
    {TextId::ArrowRight, ">", ""},
    {TextId::LoadError, "Load Error!", ""},
    {TextId::CopyError, "Copy Error!", ""},
    {TextId::ErrorsPrefix, "Errors: ", ""},
    {TextId::ApplicationTitle, "Kestrane", ""},

    {TextId::GroupBox4, " Extras ", " Дополнительно "},
    {TextId::EditIntroButton, "Edit installed intro", "Редактировать интро"},
    {TextId::PreviewButton, "Preview", "Просмотр"},
    {TextId::ExportPatchButton, "Export patch...", "Экспорт патча..."},
    {TextId::RunEmulatorButton, "Run in emulator", "Запустить в эмуляторе"},
    {TextId::AutoPaletteButton, "Auto palette", "Автопалитра"},
    {TextId::PreviewTitle, "Preview: the intro as the console shows it",
     "Просмотр: интро так, как его покажет приставка"},
    {TextId::NoInstalledIntro,
     "This Rom carries no installed intro.\r\n\r\nOpen it with \"Open Rom\" instead.",
     "В этом Rom нет установленного интро.\r\n\r\nОткройте его кнопкой \"Открыть Rom\"."},
    {TextId::PatchExported, "Patch %1 exported!", "Патч %1 экспортирован!"},
    {TextId::PatchNameWrong, "The patch file name must end in .bps or .ips.",
     "Имя файла патча должно оканчиваться на .bps или .ips."},
    {TextId::NoOpenedRomCopy,
     "The Rom could not be read when it was opened, so there is nothing to make a patch from. Open it again.",
     "Rom не удалось прочитать при открытии, поэтому патч не с чего делать. Откройте его снова."},
    {TextId::NoEmulator,
     "No emulator found. Install blastem or mednafen (or put one on the PATH) and try again.",
     "Эмулятор не найден. Установите blastem или mednafen (или добавьте его в PATH) и попробуйте снова."},
    {TextId::RomCheckWarnings, "Warnings about this Rom:", "Предупреждения об этом Rom:"},
}};

constexpr bool TableInOrder() {
    for (size_t i = 0; i < Table.size(); ++i) {
        if (static_cast<size_t>(Table[i].id) != i) return false;
    }
    return true;
}
static_assert(TableInOrder(), "the text table must list the texts in the order of TextId");

static_assert(std::string_view(KESTRANE_WEB) == WebSiteAddress);
static_assert(std::string_view(KESTRANE_FORUM) == ForumAddress);

}  // namespace

std::string_view Text(TextId id, Language language) {
    const Entry& entry = Table.at(static_cast<size_t>(id));
    if (language == Language::Russian && !entry.russian.empty()) return entry.russian;
    return entry.english;
}

std::string TextWith(TextId id, Language language, std::string_view arg) {
    std::string text(Text(id, language));
    const size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, arg);
    return text;
}

bool IsTranslated(TextId id) {
    return !Table.at(static_cast<size_t>(id)).russian.empty();
}

}  // namespace kestrane::i18n
