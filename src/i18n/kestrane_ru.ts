<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en_US">
<context>
    <name>Kestrane</name>
    <message>
        <source>FormCaption</source>
        <extracomment>Kestrane version {version}</extracomment>
        <translation>Kestrane версия {version}</translation>
    </message>
    <message>
        <source>GroupBox1</source>
        <extracomment> Main menu </extracomment>
        <translation> Главное меню </translation>
    </message>
    <message>
        <source>GroupBox2</source>
        <extracomment> Palette </extracomment>
        <translation> Палитра </translation>
    </message>
    <message>
        <source>GroupBox3</source>
        <extracomment>Intro parameters </extracomment>
        <translation>Параметры интро </translation>
    </message>
    <message>
        <source>BitBtn1</source>
        <extracomment>Open Rom</extracomment>
        <translation>Открыть Rom</translation>
    </message>
    <message>
        <source>BitBtn2</source>
        <extracomment>Insert Intro</extracomment>
        <translation>Вставить Интро</translation>
    </message>
    <message>
        <source>BitBtn3</source>
        <extracomment>About...</extracomment>
        <translation>О программе...</translation>
    </message>
    <message>
        <source>BitBtn4</source>
        <extracomment>Insert intro pointer</extracomment>
        <translation>Вставить указатель</translation>
    </message>
    <message>
        <source>BitBtn7</source>
        <extracomment>Own picture</extracomment>
        <translation>Своя картинка</translation>
    </message>
    <message>
        <source>BitBtn8</source>
        <extracomment>&amp;Reload bmp</extracomment>
        <translation>&amp;Обновить bmp</translation>
    </message>
    <message>
        <source>BitBtn9</source>
        <extracomment>&amp;Save bmp</extracomment>
        <translation>&amp;Сохранить bmp</translation>
    </message>
    <message>
        <source>Button1</source>
        <extracomment>Reload palette</extracomment>
        <translation>Перезагрузить</translation>
    </message>
    <message>
        <source>Button2</source>
        <extracomment>Save palette</extracomment>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Button3</source>
        <extracomment>Open 320x224 bmp</extracomment>
        <translation>Открыть 320x224 bmp</translation>
    </message>
    <message>
        <source>Button4</source>
        <extracomment>Convert bmp to bin</extracomment>
        <translation>Конверсия bmp в bin</translation>
    </message>
    <message>
        <source>Button5</source>
        <extracomment>Import palette from file</extracomment>
        <translation>Импорт из файла</translation>
    </message>
    <message>
        <source>Button6</source>
        <extracomment>Export palette to file</extracomment>
        <translation>Экспорт в файл</translation>
    </message>
    <message>
        <source>Button9</source>
        <extracomment>Save intro parameters</extracomment>
        <translation>Сохранить параметры интро</translation>
    </message>
    <message>
        <source>StaticText19</source>
        <extracomment>1 (Tr)</extracomment>
        <translation>1 (Пр)</translation>
    </message>
    <message>
        <source>StaticText20</source>
        <extracomment>The speed of image appearancer:</extracomment>
        <translation>Скорость появления картинки:</translation>
    </message>
    <message>
        <source>CheckBox8</source>
        <extracomment>Auto-rewind image</extracomment>
        <translation>Автоперемотка картинки</translation>
    </message>
    <message>
        <source>RomPlaceholder</source>
        <extracomment>Please select Rom...</extracomment>
        <translation>Пожалуйста, выберите Rom...</translation>
    </message>
    <message>
        <source>IntroPointerPlaceholder</source>
        <extracomment>Intro pointer: hex</extracomment>
        <translation>Указатель: hex</translation>
    </message>
    <message>
        <source>LogoAddressPlaceholder</source>
        <extracomment>Logo address: hex</extracomment>
        <translation>Адрес лого: hex</translation>
    </message>
    <message>
        <source>PaletteAddressPlaceholder</source>
        <extracomment>Palette address: hex</extracomment>
        <translation>Адрес палитры: hex</translation>
    </message>
    <message>
        <source>IntroPointerPrefix</source>
        <extracomment>Intro pointer: </extracomment>
        <translation>Указатель: </translation>
    </message>
    <message>
        <source>LogoAddressPrefix</source>
        <extracomment>Logo address: </extracomment>
        <translation>Адрес лого: </translation>
    </message>
    <message>
        <source>PaletteAddressPrefix</source>
        <extracomment>Palette address: </extracomment>
        <translation>Адрес палитры: </translation>
    </message>
    <message>
        <source>TransparentPrefix</source>
        <extracomment>The transparent color = </extracomment>
        <translation>Прозрачный цвет = </translation>
    </message>
    <message>
        <source>TransparentSuffix</source>
        <extracomment> palette color</extracomment>
        <translation> цвету палитры</translation>
    </message>
    <message>
        <source>IntroInserted</source>
        <extracomment>Work is complete!&#xd;
&#xd;
Now insert intro pointer!</extracomment>
        <translation>Операция закончена!&#xd;
&#xd;
Теперь вставьте указатель на интро!</translation>
    </message>
    <message>
        <source>PointerInserted</source>
        <extracomment>Insertion complete!&#xd;
&#xd;
Try to open Rom!</extracomment>
        <translation>Вставка завершена!&#xd;
&#xd;
Попробуйте запустить Rom!</translation>
    </message>
    <message>
        <source>ParametersSaved</source>
        <extracomment>     Intro parameters saved!     </extracomment>
        <translation>     Параметры интро сохранены!     </translation>
    </message>
    <message>
        <source>PaletteSaved</source>
        <extracomment>     Palette saved!     </extracomment>
        <translation>     Палитра сохранена!     </translation>
    </message>
    <message>
        <source>PaletteExported</source>
        <extracomment>Palette file %1 exported!</extracomment>
        <translation>Файл палитры %1 экспортирован!</translation>
    </message>
    <message>
        <source>PaletteImported</source>
        <extracomment>Palette file %1 imported!</extracomment>
        <translation>Файл палитры %1 импортирован!</translation>
    </message>
    <message>
        <source>PixelMapSaved</source>
        <extracomment>Pixel Map %1 saved!</extracomment>
        <translation>Карта пикселей %1 сохранена!</translation>
    </message>
    <message>
        <source>PictureInserted</source>
        <extracomment>Work complete!</extracomment>
        <translation>Изображение вставлено!</translation>
    </message>
    <message>
        <source>PictureTooBig</source>
        <extracomment>Error! File size &gt; 36352 bites!</extracomment>
        <translation>Ошибка! Размер файла &gt; 36352 байт!</translation>
    </message>
    <message>
        <source>PictureSizeWrong</source>
        <extracomment>The image size should be 320x224 pixels!</extracomment>
        <translation>Размер изображения должен быть 320x224 пикселей!</translation>
    </message>
    <message>
        <source>AboutText</source>
        <extracomment>Kestrane  version {version}&#xd;
&#xd;
Web site: {web}&#xd;
Forum: {forum}&#xd;
&#xd;
(c) Kestrane developers</extracomment>
        <translation>Kestrane  версия {version}&#xd;
&#xd;
Наш сайт: {web}&#xd;
Форум: {forum}&#xd;
&#xd;
(c) Разработчики Kestrane</translation>
    </message>
    <message>
        <source>GroupBox4</source>
        <extracomment> Extras </extracomment>
        <translation> Дополнительно </translation>
    </message>
    <message>
        <source>EditIntroButton</source>
        <extracomment>Edit installed intro</extracomment>
        <translation>Редактировать интро</translation>
    </message>
    <message>
        <source>PreviewButton</source>
        <extracomment>Preview</extracomment>
        <translation>Просмотр</translation>
    </message>
    <message>
        <source>ExportPatchButton</source>
        <extracomment>Export patch...</extracomment>
        <translation>Экспорт патча...</translation>
    </message>
    <message>
        <source>RunEmulatorButton</source>
        <extracomment>Run in emulator</extracomment>
        <translation>Запустить в эмуляторе</translation>
    </message>
    <message>
        <source>AutoPaletteButton</source>
        <extracomment>Auto palette</extracomment>
        <translation>Автопалитра</translation>
    </message>
    <message>
        <source>AutoPaletteLinesHint</source>
        <extracomment>Palette lines for Auto palette: 1 to 4 lines of 16 colours, each 8x8 tile showing one of them</extracomment>
        <translation>Строки палитры для автопалитры: от 1 до 4 строк по 16 цветов, каждый тайл 8x8 берёт цвета из одной</translation>
    </message>
    <message>
        <source>PreviewTitle</source>
        <extracomment>Preview: the intro as the console shows it</extracomment>
        <translation>Просмотр: интро так, как его покажет приставка</translation>
    </message>
    <message>
        <source>NoInstalledIntro</source>
        <extracomment>This Rom carries no installed intro.&#xd;
&#xd;
Open it with &quot;Open Rom&quot; instead.</extracomment>
        <translation>В этом Rom нет установленного интро.&#xd;
&#xd;
Откройте его кнопкой &quot;Открыть Rom&quot;.</translation>
    </message>
    <message>
        <source>PatchExported</source>
        <extracomment>Patch %1 exported!</extracomment>
        <translation>Патч %1 экспортирован!</translation>
    </message>
    <message>
        <source>PatchNameWrong</source>
        <extracomment>The patch file name must end in .bps or .ips.</extracomment>
        <translation>Имя файла патча должно оканчиваться на .bps или .ips.</translation>
    </message>
    <message>
        <source>NoOpenedRomCopy</source>
        <extracomment>The Rom could not be read when it was opened, so there is nothing to make a patch from. Open it again.</extracomment>
        <translation>Rom не удалось прочитать при открытии, поэтому патч не с чего делать. Откройте его снова.</translation>
    </message>
    <message>
        <source>NoEmulator</source>
        <extracomment>No emulator found. Install blastem or mednafen (or put one on the PATH) and try again.</extracomment>
        <translation>Эмулятор не найден. Установите blastem или mednafen (или добавьте его в PATH) и попробуйте снова.</translation>
    </message>
    <message>
        <source>RomCheckWarnings</source>
        <extracomment>Warnings about this Rom:</extracomment>
        <translation>Предупреждения об этом Rom:</translation>
    </message>
    <message>
        <source>RomCheckInterleavedSmd</source>
        <extracomment>This is an interleaved SMD dump (512-byte header, 16 KiB blocks), not a plain ROM image. Convert it to a plain .bin or .gen image first.</extracomment>
        <translation>Это чередованный дамп SMD (заголовок 512 байт, блоки по 16 КиБ), а не простой образ ROM. Сначала преобразуйте его в простой образ .bin или .gen.</translation>
    </message>
    <message>
        <source>RomCheckMissingSega</source>
        <extracomment>The header has no &quot;SEGA&quot; at 100: this may not be a Genesis / Mega Drive ROM image.</extracomment>
        <translation>В заголовке нет &quot;SEGA&quot; по адресу 100: возможно, это не образ ROM Genesis / Mega Drive.</translation>
    </message>
    <message>
        <source>RomCheckSaveRamOverIntro</source>
        <extracomment>The header declares save RAM at %1-%2, over the intro block: on a cartridge the save RAM would hide the intro, and the console would start in the middle of save data.</extracomment>
        <translation>Заголовок объявляет память сохранений по адресам %1-%2, поверх блока интро: на картридже память сохранений скроет интро, и приставка начнёт работу посреди данных сохранений.</translation>
    </message>
    <message>
        <source>RomCheckPastCartridgeWindow</source>
        <extracomment>The intro block would lie at %1-%2, past the 4 MiB (400000) that the console can run.</extracomment>
        <translation>Блок интро оказался бы по адресам %1-%2, за пределами 4 МиБ (400000), которые видит приставка.</translation>
    </message>
    <message>
        <source>SecondIntroQuestion</source>
        <extracomment>This Rom already carries the intro at %1.&#xd;
&#xd;
Add a second intro behind it?&#xd;
&#xd;
To change the intro it has, choose No and use &quot;Edit installed intro&quot;.</extracomment>
        <translation>В этом Rom уже есть интро по адресу %1.&#xd;
&#xd;
Добавить за ним второе интро?&#xd;
&#xd;
Чтобы изменить уже установленное интро, выберите &quot;Нет&quot; и нажмите &quot;Редактировать интро&quot;.</translation>
    </message>
    <message>
        <source>RomGone</source>
        <extracomment>The Rom %1 is gone, so nothing was done.&#xd;
&#xd;
Open a Rom again.</extracomment>
        <translation>Rom %1 больше нет, поэтому ничего не сделано.&#xd;
&#xd;
Откройте Rom снова.</translation>
    </message>
    <message>
        <source>RomReplaced</source>
        <extracomment>%1 is no longer the Rom the window opened: another program replaced it or changed its length, so nothing was written.&#xd;
&#xd;
The window now shows it as newly opened.</extracomment>
        <translation>%1 уже не тот Rom, который был открыт в окне: другая программа заменила его или изменила его длину, поэтому ничего не записано.&#xd;
&#xd;
Теперь окно показывает его как только что открытый.</translation>
    </message>
    <message>
        <source>RomChangedOutside</source>
        <extracomment>Another program changed the intro in %1.&#xd;
&#xd;
The window now shows the intro as the file has it, keeping what you changed here and have not saved. Choose the command again.</extracomment>
        <translation>Другая программа изменила интро в %1.&#xd;
&#xd;
Теперь окно показывает интро таким, как оно записано в файле, а несохранённые изменения, сделанные здесь, остались. Выберите команду ещё раз.</translation>
    </message>
</context>
</TS>
