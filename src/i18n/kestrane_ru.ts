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
        <source>AutoPaletteMoreColours</source>
        <extracomment>More colours</extracomment>
        <translation>Больше цветов</translation>
    </message>
    <message>
        <source>AutoPaletteMoreColoursHint</source>
        <extracomment>More colours for Auto palette: on four palette lines, tiles may show their line shadowed and lines 1 to 3 may change between tile rows (an intro of version 2.0 shows them)</extracomment>
        <translation>Больше цветов для автопалитры: на четырёх строках палитры тайлы могут показывать свою строку затенённой, а строки 1–3 могут меняться между рядами тайлов (их показывает интро версии 2.0)</translation>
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
    <message>
        <source>DropRefused</source>
        <extracomment>%1 is neither a picture nor a Genesis Rom, so it was not opened.&#xd;
&#xd;
Drop a Rom (.bin, .gen, .md) or a picture here.</extracomment>
        <translation>%1 — не картинка и не Rom для Genesis, поэтому файл не открыт.&#xd;
&#xd;
Перетащите сюда Rom (.bin, .gen, .md) или картинку.</translation>
    </message>
    <message>
        <source>PictureAsDrawn</source>
        <extracomment>This picture already fits the console, so it is taken exactly as drawn: its colours, its tiles' palette lines (%1 in all) and its pixels, with no reduction.</extracomment>
        <translation>Эта картинка уже подходит приставке, поэтому она взята точно как нарисована: её цвета, строки палитры её плиток (всего %1) и пиксели, без сокращения цветов.</translation>
    </message>
    <!-- The words of errors: actions, reasons, file roles, file parts, system reasons. {file}, {other}, {text}, {1}, {2}, {3}, {x1}, {x2}, {role}, {a role}, {part} and {system} are filled in. -->
    <message>
        <source>ErrorAction.Read</source>
        <extracomment>Cannot read &quot;{file}&quot;</extracomment>
        <translation>Не удаётся прочитать «{file}»</translation>
    </message>
    <message>
        <source>ErrorAction.Write</source>
        <extracomment>Cannot write &quot;{file}&quot;</extracomment>
        <translation>Не удаётся записать «{file}»</translation>
    </message>
    <message>
        <source>ErrorAction.Lock</source>
        <extracomment>Cannot lock &quot;{file}&quot;</extracomment>
        <translation>Не удаётся заблокировать «{file}»</translation>
    </message>
    <message>
        <source>ErrorAction.Change</source>
        <extracomment>Cannot change &quot;{file}&quot;</extracomment>
        <translation>Не удаётся изменить «{file}»</translation>
    </message>
    <message>
        <source>ErrorAction.UseAs</source>
        <extracomment>Cannot use &quot;{file}&quot; as {a role}</extracomment>
        <translation>Нельзя использовать «{file}» как {a role}</translation>
    </message>
    <message>
        <source>ErrorAction.ReadIntro</source>
        <extracomment>Cannot read the intro of &quot;{file}&quot;</extracomment>
        <translation>Не удаётся прочитать интро в «{file}»</translation>
    </message>
    <message>
        <source>ErrorAction.Preview</source>
        <extracomment>Cannot preview &quot;{file}&quot;</extracomment>
        <translation>Не удаётся показать «{file}»</translation>
    </message>
    <message>
        <source>ErrorAction.WritePatch</source>
        <extracomment>Cannot write the patch &quot;{file}&quot;</extracomment>
        <translation>Не удаётся записать патч «{file}»</translation>
    </message>
    <message>
        <source>ErrorAction.Start</source>
        <extracomment>Cannot start &quot;{file}&quot;</extracomment>
        <translation>Не удаётся запустить «{file}»</translation>
    </message>
    <message>
        <source>ErrorAction.Run</source>
        <extracomment>Cannot run &quot;{file}&quot;</extracomment>
        <translation>Не удаётся запустить «{file}» в эмуляторе</translation>
    </message>
    <message>
        <source>ErrorAction.ReadBitmap</source>
        <extracomment>{file} is not a bitmap that can be read</extracomment>
        <translation>{file} — рисунок BMP, который не удаётся прочитать</translation>
    </message>
    <message>
        <source>ErrorReason.FileMissing</source>
        <extracomment>the file does not exist</extracomment>
        <translation>файл не существует</translation>
    </message>
    <message>
        <source>ErrorReason.IsFolder</source>
        <extracomment>it is a folder, not a file</extracomment>
        <translation>это папка, а не файл</translation>
    </message>
    <message>
        <source>ErrorReason.IsDevice</source>
        <extracomment>it is a device, not a regular file</extracomment>
        <translation>это устройство, а не обычный файл</translation>
    </message>
    <message>
        <source>ErrorReason.IsFifo</source>
        <extracomment>it is a FIFO (named pipe), not a regular file</extracomment>
        <translation>это FIFO (именованный канал), а не обычный файл</translation>
    </message>
    <message>
        <source>ErrorReason.IsSocket</source>
        <extracomment>it is a socket, not a regular file</extracomment>
        <translation>это сокет, а не обычный файл</translation>
    </message>
    <message>
        <source>ErrorReason.NotRegularFile</source>
        <extracomment>it is not a regular file</extracomment>
        <translation>это не обычный файл</translation>
    </message>
    <message>
        <source>ErrorReason.SystemFailure</source>
        <extracomment>{system}</extracomment>
        <translation>{system}</translation>
    </message>
    <message>
        <source>ErrorReason.FolderUnusable</source>
        <extracomment>its folder cannot be used ({system})</extracomment>
        <translation>его папка недоступна ({system})</translation>
    </message>
    <message>
        <source>ErrorReason.FolderMissing</source>
        <extracomment>its folder does not exist</extracomment>
        <translation>его папка не существует</translation>
    </message>
    <message>
        <source>ErrorReason.FolderNotFolder</source>
        <extracomment>the folder it names is not a folder</extracomment>
        <translation>указанная папка не является папкой</translation>
    </message>
    <message>
        <source>ErrorReason.FolderRefusesNewFiles</source>
        <extracomment>its folder does not allow new files ({system})</extracomment>
        <translation>в его папке нельзя создавать файлы ({system})</translation>
    </message>
    <message>
        <source>ErrorReason.FolderKeepsOwnersFiles</source>
        <extracomment>its folder lets only the file's owner replace it</extracomment>
        <translation>его папка позволяет заменить файл только его владельцу</translation>
    </message>
    <message>
        <source>ErrorReason.SameAsInput</source>
        <extracomment>it is the same file as the {role} &quot;{other}&quot;; give it a file of its own</extracomment>
        <translation>это тот же файл, что и {role} «{other}»; укажите для него отдельный файл</translation>
    </message>
    <message>
        <source>ErrorReason.SameAsOutput</source>
        <extracomment>it is the same file as &quot;{other}&quot;, which is written too; give each output a file of its own</extracomment>
        <translation>это тот же файл, что и «{other}», который тоже записывается; укажите для каждого результата свой файл</translation>
    </message>
    <message>
        <source>ErrorReason.ReadOnly</source>
        <extracomment>the file is read-only</extracomment>
        <translation>файл только для чтения</translation>
    </message>
    <message>
        <source>ErrorReason.TooLarge</source>
        <extracomment>it is larger than {1} bytes</extracomment>
        <translation>файл больше {1} байт</translation>
    </message>
    <message>
        <source>ErrorReason.TooLargeForRole</source>
        <extracomment>it is larger than {1} bytes, the most {a role} may hold</extracomment>
        <translation>файл больше {1} байт, а {role} не может быть больше</translation>
    </message>
    <message>
        <source>ErrorReason.LockHeld</source>
        <extracomment>another program has been changing it for {1} seconds; try again when it is done</extracomment>
        <translation>другая программа изменяет его уже {1} с; попробуйте снова, когда она закончит</translation>
    </message>
    <message>
        <source>ErrorReason.NameMoved</source>
        <extracomment>another program replaced or moved it meanwhile; nothing was written</extracomment>
        <translation>другая программа тем временем заменила или переместила его; ничего не записано</translation>
    </message>
    <message>
        <source>ErrorReason.EmptyName</source>
        <extracomment>a file name is empty</extracomment>
        <translation>имя файла пустое</translation>
    </message>
    <message>
        <source>ErrorReason.TemporaryNotCreated</source>
        <extracomment>cannot create a file in its folder ({system})</extracomment>
        <translation>не удаётся создать файл в его папке ({system})</translation>
    </message>
    <message>
        <source>ErrorReason.TemporaryNameTaken</source>
        <extracomment>cannot create a temporary file in its folder</extracomment>
        <translation>не удаётся создать временный файл в его папке</translation>
    </message>
    <message>
        <source>ErrorReason.WritingFailed</source>
        <extracomment>writing failed ({system})</extracomment>
        <translation>ошибка записи ({system})</translation>
    </message>
    <message>
        <source>ErrorReason.FlushingFailed</source>
        <extracomment>flushing failed ({system})</extracomment>
        <translation>ошибка передачи данных системе ({system})</translation>
    </message>
    <message>
        <source>ErrorReason.SyncingFailed</source>
        <extracomment>syncing failed ({system})</extracomment>
        <translation>ошибка сброса данных на диск ({system})</translation>
    </message>
    <message>
        <source>ErrorReason.ClosingFailed</source>
        <extracomment>closing failed ({system})</extracomment>
        <translation>ошибка закрытия ({system})</translation>
    </message>
    <message>
        <source>ErrorReason.PermissionsNotKept</source>
        <extracomment>its permissions could not be kept ({system})</extracomment>
        <translation>не удалось сохранить его права доступа ({system})</translation>
    </message>
    <message>
        <source>ErrorReason.OldFileNotKept</source>
        <extracomment>its old file could not be kept ({system})</extracomment>
        <translation>не удалось сохранить его прежнюю версию ({system})</translation>
    </message>
    <message>
        <source>ErrorReason.RenameFailed</source>
        <extracomment>renaming the temporary file failed ({system})</extracomment>
        <translation>не удалось переименовать временный файл ({system})</translation>
    </message>
    <message>
        <source>ErrorReason.NotExecutable</source>
        <extracomment>it is not an executable file</extracomment>
        <translation>это не исполняемый файл</translation>
    </message>
    <message>
        <source>ErrorReason.EmulatorNotFound</source>
        <extracomment>The emulator &quot;{file}&quot; was not found on PATH or in /usr/games.</extracomment>
        <translation>Эмулятор «{file}» не найден ни в PATH, ни в /usr/games.</translation>
    </message>
    <message>
        <source>ErrorReason.NoEmulator</source>
        <extracomment>No emulator found: install blastem or mednafen (on PATH or in /usr/games).</extracomment>
        <translation>Эмулятор не найден: установите blastem или mednafen (в PATH или в /usr/games).</translation>
    </message>
    <message>
        <source>ErrorReason.PayloadNotFound</source>
        <extracomment>The intro payload &quot;int.dll&quot; was not found beside the program or in its data folder.</extracomment>
        <translation>Файл интро «int.dll» не найден ни рядом с программой, ни в её папке данных.</translation>
    </message>
    <message>
        <source>ErrorReason.NoResetVector</source>
        <extracomment>it is {1} {1:byte|bytes} long, too short to hold the 68000 reset vector</extracomment>
        <translation>его длина {1} {1:байт|байта|байт} — слишком мало для вектора сброса 68000</translation>
    </message>
    <message>
        <source>ErrorReason.NoIntroBlockAt</source>
        <extracomment>there is no intro block at {x1}: the file ends at {x2}</extracomment>
        <translation>по адресу {x1} нет блока интро: файл заканчивается на {x2}</translation>
    </message>
    <message>
        <source>ErrorReason.RomLengthChanged</source>
        <extracomment>it is now {1} {1:byte|bytes} long, but the intro block was to start at {x2}; the file changed since it was opened</extracomment>
        <translation>его длина теперь {1} {1:байт|байта|байт}, а блок интро должен был начинаться с {x2}; файл изменился после открытия</translation>
    </message>
    <message>
        <source>ErrorReason.PayloadTooShort</source>
        <extracomment>the intro payload is {1} {1:byte|bytes} long; a payload holds at least {2} bytes</extracomment>
        <translation>длина файла интро {1} {1:байт|байта|байт}, а нужно не меньше {2} байт</translation>
    </message>
    <message>
        <source>ErrorReason.PayloadFileTooShort</source>
        <extracomment>Cannot use &quot;{file}&quot; as the intro payload: it is {1} {1:byte|bytes} long, and a payload holds at least {2} bytes.</extracomment>
        <translation>Нельзя использовать «{file}» как файл интро: его длина {1} {1:байт|байта|байт}, а нужно не меньше {2} байт.</translation>
    </message>
    <message>
        <source>ErrorReason.IntroEndsPastWindow</source>
        <extracomment>the intro block would end at {x1}, past the 4 MiB cartridge window (0x400000) that the console can run</extracomment>
        <translation>блок интро заканчивался бы на {x1}, за пределами 4 МиБ картриджа (0x400000), доступных приставке</translation>
    </message>
    <message>
        <source>ErrorReason.IntroPastWindow</source>
        <extracomment>the intro block at {x1} lies past the 4 MiB cartridge window (0x400000) that the console can run</extracomment>
        <translation>блок интро по адресу {x1} лежит за пределами 4 МиБ картриджа (0x400000), доступных приставке</translation>
    </message>
    <message>
        <source>ErrorReason.SpeedInvalid</source>
        <extracomment>the speed {1} is not one of 0, 16, 32, ..., 256</extracomment>
        <translation>скорость {1} не входит в ряд 0, 16, 32, ..., 256</translation>
    </message>
    <message>
        <source>ErrorReason.PaletteFileTooLarge</source>
        <extracomment>the palette file is {1} bytes long; a palette file holds at most 64 bytes</extracomment>
        <translation>длина файла палитры {1} байт, а файл палитры вмещает не больше 64 байт</translation>
    </message>
    <message>
        <source>ErrorReason.PaletteFileNotWords</source>
        <extracomment>it is {1} {1:byte|bytes} long; a palette file holds 2 to 64 bytes, two for each colour</extracomment>
        <translation>длина файла {1} {1:байт|байта|байт}, а файл палитры содержит от 2 до 64 байт, по два на каждый цвет</translation>
    </message>
    <message>
        <source>ErrorReason.PixelMapTooLarge</source>
        <extracomment>the pixel map is {1} bytes long; the picture area holds at most 36352 bytes</extracomment>
        <translation>длина карты пикселей {1} байт, а область картинки вмещает не больше 36352 байт</translation>
    </message>
    <message>
        <source>ErrorReason.PixelMapEmpty</source>
        <extracomment>it is empty; a pixel map holds 35840 bytes, or 36352 with palette lines</extracomment>
        <translation>файл пуст, а карта пикселей содержит 35840 байт или 36352 байта со строками палитры</translation>
    </message>
    <message>
        <source>ErrorReason.PixelMapLinesCut</source>
        <extracomment>the pixel map is {1} bytes long and carries palette lines behind its 35840 bytes of tiles; a pixel map with palette lines holds exactly 36352 bytes</extracomment>
        <translation>длина карты пикселей {1} байт, и за её 35840 байтами тайлов идут строки палитры; карта пикселей со строками палитры содержит ровно 36352 байта</translation>
    </message>
    <message>
        <source>ErrorReason.PictureEndsPastWindow</source>
        <extracomment>the picture would end at {x1}, past the 4 MiB cartridge window (0x400000) that the console can run</extracomment>
        <translation>картинка заканчивалась бы на {x1}, за пределами 4 МиБ картриджа (0x400000), доступных приставке</translation>
    </message>
    <message>
        <source>ErrorReason.PaletteCutShort</source>
        <extracomment>the ROM image ends before the palette of an intro block at {1} would</extracomment>
        <translation>ROM-образ заканчивается раньше палитры блока интро по адресу {1}</translation>
    </message>
    <message>
        <source>ErrorReason.ScaleInvalid</source>
        <extracomment>a picture can be scaled 1 to 8 times, not {1}</extracomment>
        <translation>картинку можно увеличить в 1–8 раз, но не в {1}</translation>
    </message>
    <message>
        <source>ErrorReason.MoreColoursMapCut</source>
        <extracomment>the pixel map is {1} bytes long and carries a picture of more colours; such a pixel map holds exactly 36992 bytes: its tiles, palette lines of version 2 and the more-colours part</extracomment>
        <translation>длина карты пикселей {1} байт, и в ней картинка с расширенными цветами; такая карта пикселей содержит ровно 36992 байта: тайлы, строки палитры версии 2 и часть расширенных цветов</translation>
    </message>
    <message>
        <source>ErrorReason.MoreColoursMapInvalid</source>
        <extracomment>the pixel map carries a picture of more colours that the intro cannot show: {text}</extracomment>
        <translation>в карте пикселей картинка с расширенными цветами, которую интро не может показать: {text}</translation>
    </message>
    <message>
        <source>ErrorReason.NoMoreColoursRoom</source>
        <extracomment>the intro (version {1}.{2}) has no room for a picture of more colours (shadowed tiles or row palettes); install the intro again with this Kestrane</extracomment>
        <translation>в интро (версия {1}.{2}) нет места для картинки с расширенными цветами (затенённые тайлы или палитры по строкам тайлов); установите интро заново этой версией Kestrane</translation>
    </message>
    <message>
        <source>ErrorReason.IpsTooLarge</source>
        <extracomment>an IPS patch cannot describe a ROM image of {1} bytes: its offsets end at 16 MiB; use a BPS patch instead</extracomment>
        <translation>патч IPS не может описать ROM-образ длиной {1} байт: его смещения кончаются на 16 МиБ; используйте патч BPS</translation>
    </message>
    <message>
        <source>ErrorReason.IpsCannotCut</source>
        <extracomment>an IPS patch cannot cut a ROM image to {x1} bytes; use a BPS patch instead</extracomment>
        <translation>патч IPS не может укоротить ROM-образ до {x1} байт; используйте патч BPS</translation>
    </message>
    <message>
        <source>ErrorReason.IntroAlreadyThere</source>
        <extracomment>it already carries the intro at {x1}</extracomment>
        <translation>в нём уже есть интро по адресу {x1}</translation>
    </message>
    <message>
        <source>ErrorReason.NoIntroInstalled</source>
        <extracomment>No intro installed in &quot;{file}&quot;: its reset vector does not point at a Kestrane intro.</extracomment>
        <translation>В «{file}» нет установленного интро: его вектор сброса не указывает на интро Kestrane.</translation>
    </message>
    <message>
        <source>ErrorReason.NoIntroBlockInFile</source>
        <extracomment>There is no intro block at {x1} in &quot;{file}&quot;: the file is only {2} {2:byte|bytes} long.</extracomment>
        <translation>В «{file}» нет блока интро по адресу {x1}: длина файла всего {2} {2:байт|байта|байт}.</translation>
    </message>
    <message>
        <source>ErrorReason.NoIntroFound</source>
        <extracomment>No intro found in &quot;{file}&quot;: its reset vector does not point at one.</extracomment>
        <translation>В «{file}» не найдено интро: его вектор сброса не указывает на интро.</translation>
    </message>
    <message>
        <source>ErrorReason.IntroCutShort</source>
        <extracomment>The intro at {x1} in &quot;{file}&quot; is damaged: the file ends after {2} of its {3} bytes, so it cannot be edited.</extracomment>
        <translation>Интро по адресу {x1} в «{file}» повреждено: файл кончается после {2} из его {3} {3:байта|байт|байт}, поэтому его нельзя изменить.</translation>
    </message>
    <message>
        <source>ErrorReason.IntroCutShortUnder</source>
        <extracomment>The intro at {x1} in &quot;{file}&quot; is damaged: the file ends after {2} of its {3} bytes, so a second intro would start a damaged one; install into the game's own ROM image instead.</extracomment>
        <translation>Интро по адресу {x1} в «{file}» повреждено: файл кончается после {2} из его {3} {3:байта|байт|байт}, поэтому второе интро запускало бы повреждённое; установите интро в собственный образ ROM игры.</translation>
    </message>
    <message>
        <source>ErrorReason.RomCheckRefused</source>
        <extracomment>{file}: {cause}</extracomment>
        <translation>{file}: {cause}</translation>
    </message>
    <message>
        <source>ErrorReason.InterleavedSmd</source>
        <extracomment>This is an interleaved SMD dump (512-byte header, 16 KiB blocks), not a plain ROM image. Convert it to a plain .bin or .gen image first.</extracomment>
        <translation>Это чередованный дамп SMD (заголовок 512 байт, блоки по 16 КиБ), а не простой образ ROM. Сначала преобразуйте его в простой образ .bin или .gen.</translation>
    </message>
    <message>
        <source>ErrorReason.MissingSega</source>
        <extracomment>The header has no &quot;SEGA&quot; at 100: this may not be a Genesis / Mega Drive ROM image.</extracomment>
        <translation>В заголовке нет &quot;SEGA&quot; по адресу 100: возможно, это не образ ROM Genesis / Mega Drive.</translation>
    </message>
    <message>
        <source>ErrorReason.SaveRamOverIntro</source>
        <extracomment>The header declares save RAM at {h1}-{h2}, over the intro block: on a cartridge the save RAM would hide the intro, and the console would start in the middle of save data.</extracomment>
        <translation>Заголовок объявляет память сохранений по адресам {h1}-{h2}, поверх блока интро: на картридже память сохранений скроет интро, и приставка начнёт работу посреди данных сохранений.</translation>
    </message>
    <message>
        <source>ErrorReason.EepromOverIntro</source>
        <extracomment>By its product code this game keeps its saves in a serial EEPROM that the cartridge answers for at {h1}-{h2}, over the intro block: the console would read the EEPROM there, not the intro.</extracomment>
        <translation>Судя по коду продукта, эта игра хранит сохранения в последовательной EEPROM, которой картридж отвечает по адресам {h1}-{h2}, поверх блока интро: приставка прочтёт там EEPROM, а не интро.</translation>
    </message>
    <message>
        <source>ErrorReason.PastCartridgeWindow</source>
        <extracomment>The intro block would lie at {h1}-{h2}, past the 4 MiB (400000) that the console can run.</extracomment>
        <translation>Блок интро оказался бы по адресам {h1}-{h2}, за пределами 4 МиБ (400000), которые видит приставка.</translation>
    </message>
    <message>
        <source>ErrorReason.DefaultSaveRamLost</source>
        <extracomment>The header declares no save RAM, and Genesis Plus GX gives a game of at most 2 MiB save RAM at 200000-20FFFF; with the intro at {h1}-{h2} the image is larger, so a game that saves there without declaring it can no longer save in that emulator.</extracomment>
        <translation>Заголовок не объявляет памяти сохранений, а Genesis Plus GX даёт игре размером не больше 2 МиБ память сохранений по адресам 200000-20FFFF; с интро по адресам {h1}-{h2} образ больше, и игра, которая сохраняется там, не объявив этого, в этом эмуляторе больше не сможет сохраняться.</translation>
    </message>
    <message>
        <source>ErrorReason.PictureSizeWrong</source>
        <extracomment>The image {file} is {1}x{2} pixels; it should be 320x224 pixels.</extracomment>
        <translation>Картинка {file} имеет размер {1}x{2} пикселей, а должна быть 320x224 пикселей.</translation>
    </message>
    <message>
        <source>ErrorReason.NoPixels</source>
        <extracomment>The picture has no pixels to convert.</extracomment>
        <translation>В картинке нет пикселей для преобразования.</translation>
    </message>
    <message>
        <source>ErrorReason.PixelDataShort</source>
        <extracomment>The pixel data holds {1} {1:byte|bytes} instead of {2}.</extracomment>
        <translation>Пиксельные данные занимают {1} {1:байт|байта|байт} вместо {2}.</translation>
    </message>
    <message>
        <source>ErrorReason.NoPixelMap</source>
        <extracomment>Only a 4-bit picture of 320x224 pixels has a pixel map.</extracomment>
        <translation>Карта пикселей есть только у 4-битной картинки 320x224 пикселей.</translation>
    </message>
    <message>
        <source>ErrorReason.NoLineExtension</source>
        <extracomment>Only a 320x224 picture of 2 to 4 palette lines has a line extension.</extracomment>
        <translation>Расширение строк палитры есть только у картинки 320x224 с 2–4 строками палитры.</translation>
    </message>
    <message>
        <source>ErrorReason.NotIndexed</source>
        <extracomment>Only an indexed picture can be shown through a palette.</extracomment>
        <translation>Через палитру можно показать только индексированную картинку.</translation>
    </message>
    <message>
        <source>ErrorReason.PixelPastPalette</source>
        <extracomment>A pixel names palette entry {1}; a palette line has 16.</extracomment>
        <translation>Пиксель ссылается на цвет палитры {1}, а в строке палитры их 16.</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapFileTooLarge</source>
        <extracomment>The picture is too large for a bitmap file.</extracomment>
        <translation>Картинка слишком велика для файла BMP.</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapEndsInside</source>
        <extracomment>the file ends inside {part}</extracomment>
        <translation>файл обрывается раньше, чем кончается {part}</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapMaskPastPixel</source>
        <extracomment>its {part} reaches past the {1} bits of a pixel</extracomment>
        <translation>{part} выходит за пределы {1} бит пикселя</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapMaskNotOneRun</source>
        <extracomment>its {part} is not one run of bits</extracomment>
        <translation>{part} — не один непрерывный ряд битов</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapNoSignature</source>
        <extracomment>it does not start with the bitmap signature &quot;BM&quot;</extracomment>
        <translation>он не начинается с подписи рисунка BMP «BM»</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapHeaderSizeUnknown</source>
        <extracomment>its header size of {1} {1:byte|bytes} belongs to no known bitmap format</extracomment>
        <translation>заголовок длиной {1} {1:байт|байта|байт} не относится ни к одному известному формату BMP</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapSizeEmpty</source>
        <extracomment>its size of {1}x{2} pixels is empty</extracomment>
        <translation>его размер {1}x{2} пикселей пуст</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapSizeTooLarge</source>
        <extracomment>its size of {1}x{2} pixels is larger than this program reads</extracomment>
        <translation>его размер {1}x{2} пикселей больше, чем читает эта программа</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapDepthUnknown</source>
        <extracomment>its {1} bits per pixel is not a bitmap format</extracomment>
        <translation>{1} бит на пиксель — не формат BMP</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapOs2Compression</source>
        <extracomment>it uses an OS/2 compression method (Huffman or RLE24) this program does not read</extracomment>
        <translation>в нём используется сжатие OS/2 (Huffman или RLE24), которое эта программа не читает</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapRle8Depth</source>
        <extracomment>it is RLE8 compressed with {1} bits per pixel instead of 8</extracomment>
        <translation>он сжат RLE8 при {1} битах на пиксель вместо 8</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapRle4Depth</source>
        <extracomment>it is RLE4 compressed with {1} bits per pixel instead of 4</extracomment>
        <translation>он сжат RLE4 при {1} битах на пиксель вместо 4</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapBitFieldsDepth</source>
        <extracomment>it has bit-field masks with {1} bits per pixel instead of 16 or 32</extracomment>
        <translation>у него битовые маски при {1} битах на пиксель вместо 16 или 32</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapEmbeddedPicture</source>
        <extracomment>its pixels are JPEG or PNG data, which this program does not read inside a bitmap</extracomment>
        <translation>его пиксели — данные JPEG или PNG, которые эта программа внутри BMP не читает</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapCompressionUnknown</source>
        <extracomment>its compression method {1} is unknown</extracomment>
        <translation>способ сжатия {1} неизвестен</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapTooManyColours</source>
        <extracomment>it claims {1} colours, more than {2}-bit pixels can use</extracomment>
        <translation>в нём заявлено {1} цветов — больше, чем вмещают {2}-битные пиксели</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapPixelsPastEnd</source>
        <extracomment>its pixel data runs past the end of the file ({1} {1:byte|bytes} from offset {2}, {3} there)</extracomment>
        <translation>его пиксельные данные выходят за конец файла ({1} {1:байт|байта|байт} со смещения {2}, а там {3})</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapPixelsCutShort</source>
        <extracomment>its pixel data runs past the end of the file</extracomment>
        <translation>его пиксельные данные выходят за конец файла</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapDataOffsetOutside</source>
        <extracomment>its pixel data offset {1} lies outside the pixel data area of the file</extracomment>
        <translation>смещение пиксельных данных {1} лежит вне области пиксельных данных файла</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapRleOffPicture</source>
        <extracomment>its compressed pixel data runs off the picture</extracomment>
        <translation>его сжатые пиксельные данные выходят за пределы картинки</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapRleNoEnd</source>
        <extracomment>its compressed pixel data ends before the end-of-picture mark</extracomment>
        <translation>его сжатые пиксельные данные кончаются до метки конца картинки</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapRleCutMove</source>
        <extracomment>its compressed pixel data ends inside a move</extracomment>
        <translation>его сжатые пиксельные данные обрываются посреди сдвига</translation>
    </message>
    <message>
        <source>ErrorReason.BitmapRleCutRun</source>
        <extracomment>its compressed pixel data ends inside a literal run</extracomment>
        <translation>его сжатые пиксельные данные обрываются посреди ряда пикселей</translation>
    </message>
    <message>
        <source>ErrorReason.PictureTooLarge</source>
        <extracomment>{file} is too large: {text}.</extracomment>
        <translation>Картинка {file} слишком велика: {text}.</translation>
    </message>
    <message>
        <source>ErrorReason.PictureDamaged</source>
        <extracomment>{file} is a damaged {other} picture: {text}.</extracomment>
        <translation>{file} — повреждённая картинка {other}: {text}.</translation>
    </message>
    <message>
        <source>ErrorReason.PictureUnknown</source>
        <extracomment>{file} is not a picture file that can be read.</extracomment>
        <translation>{file} — не файл картинки, который можно прочитать.</translation>
    </message>
    <message>
        <source>ErrorReason.PngFailed</source>
        <extracomment>Cannot make the PNG file: {text}.</extracomment>
        <translation>Не удаётся создать файл PNG: {text}.</translation>
    </message>
    <message>
        <source>ErrorReason.PictureNotAsDrawn</source>
        <extracomment>The picture {file} cannot be taken as drawn: its 8x8 tile in column {1}, row {2} (counted from 0; colours {text}) {cause}.</extracomment>
        <translation>Картинку {file} нельзя взять как нарисовано: её плитка 8x8 в столбце {1}, строке {2} (считая от 0; цвета {text}) {cause}.</translation>
    </message>
    <message>
        <source>ErrorReason.TileTooManyColours</source>
        <extracomment>has more than 16 colours</extracomment>
        <translation>содержит больше 16 цветов</translation>
    </message>
    <message>
        <source>ErrorReason.TileColourOffLevel</source>
        <extracomment>has a colour that is not one of the console's 512</extracomment>
        <translation>содержит цвет не из 512 цветов приставки</translation>
    </message>
    <message>
        <source>ErrorReason.TileLinesMixed</source>
        <extracomment>takes its colours from more than one palette line</extracomment>
        <translation>берёт цвета из нескольких строк палитры</translation>
    </message>
    <message>
        <source>ErrorReason.TileFifthLine</source>
        <extracomment>would need a fifth palette line</extracomment>
        <translation>потребовала бы пятую строку палитры</translation>
    </message>
    <message>
        <source>ErrorReason.TileBackdropNotShared</source>
        <extracomment>needs entry 0 of its line for another colour than line 0's entry 0, the backdrop</extracomment>
        <translation>занимает цвет 0 своей строки другим цветом, чем цвет 0 строки 0 (фон)</translation>
    </message>
    <message>
        <source>ErrorReason.TileLineSearchLimit</source>
        <extracomment>would need a fifth palette line as far as the search went: it stopped at its limit of {3} steps, and the picture may fit in four all the same</extracomment>
        <translation>потребовала бы пятую строку палитры, насколько успел проверить поиск: он остановился на своём пределе в {3} шагов, и картинка всё же может уместиться в четыре</translation>
    </message>
    <message>
        <source>ErrorReason.NotANumber</source>
        <extracomment>'{text}' is not a valid integer value.</extracomment>
        <translation>«{text}» — недопустимое целое число.</translation>
    </message>
    <message>
        <source>ErrorReason.Internal</source>
        <extracomment>{text}</extracomment>
        <translation>Внутренняя ошибка программы: {text}</translation>
    </message>
    <message>
        <source>FileRole.None</source>
        <extracomment>file</extracomment>
        <translation>файл</translation>
    </message>
    <message>
        <source>FileRole.RomImage</source>
        <extracomment>ROM image</extracomment>
        <translation>ROM-образ</translation>
    </message>
    <message>
        <source>FileRole.Payload</source>
        <extracomment>intro payload</extracomment>
        <translation>файл интро</translation>
    </message>
    <message>
        <source>FileRole.PaletteFile</source>
        <extracomment>palette file</extracomment>
        <translation>файл палитры</translation>
    </message>
    <message>
        <source>FileRole.PixelMap</source>
        <extracomment>pixel map</extracomment>
        <translation>карта пикселей</translation>
    </message>
    <message>
        <source>FileRole.Picture</source>
        <extracomment>picture</extracomment>
        <translation>картинка</translation>
    </message>
    <message>
        <source>FileRole.WorkingCopy</source>
        <extracomment>working copy</extracomment>
        <translation>рабочая копия</translation>
    </message>
    <message>
        <source>FileRoleA.None</source>
        <extracomment>a file</extracomment>
        <translation>файл</translation>
    </message>
    <message>
        <source>FileRoleA.RomImage</source>
        <extracomment>a ROM image</extracomment>
        <translation>ROM-образ</translation>
    </message>
    <message>
        <source>FileRoleA.Payload</source>
        <extracomment>an intro payload</extracomment>
        <translation>файл интро</translation>
    </message>
    <message>
        <source>FileRoleA.PaletteFile</source>
        <extracomment>a palette file</extracomment>
        <translation>файл палитры</translation>
    </message>
    <message>
        <source>FileRoleA.PixelMap</source>
        <extracomment>a pixel map</extracomment>
        <translation>карту пикселей</translation>
    </message>
    <message>
        <source>FileRoleA.Picture</source>
        <extracomment>a picture</extracomment>
        <translation>картинку</translation>
    </message>
    <message>
        <source>FileRoleA.WorkingCopy</source>
        <extracomment>a working copy</extracomment>
        <translation>рабочую копию</translation>
    </message>
    <message>
        <source>FilePart.None</source>
        <extracomment>the file</extracomment>
        <translation>файл</translation>
    </message>
    <message>
        <source>FilePart.FileHeader</source>
        <extracomment>the file header</extracomment>
        <translation>заголовок файла</translation>
    </message>
    <message>
        <source>FilePart.BitmapHeader</source>
        <extracomment>the bitmap header</extracomment>
        <translation>заголовок рисунка</translation>
    </message>
    <message>
        <source>FilePart.BitFieldMasks</source>
        <extracomment>the bit-field masks</extracomment>
        <translation>битовые маски</translation>
    </message>
    <message>
        <source>FilePart.ColourTable</source>
        <extracomment>the colour table</extracomment>
        <translation>таблица цветов</translation>
    </message>
    <message>
        <source>FilePart.PixelData</source>
        <extracomment>the pixel data</extracomment>
        <translation>пиксельные данные</translation>
    </message>
    <message>
        <source>FilePart.RedMask</source>
        <extracomment>red bit mask</extracomment>
        <translation>маска красного канала</translation>
    </message>
    <message>
        <source>FilePart.GreenMask</source>
        <extracomment>green bit mask</extracomment>
        <translation>маска зелёного канала</translation>
    </message>
    <message>
        <source>FilePart.BlueMask</source>
        <extracomment>blue bit mask</extracomment>
        <translation>маска синего канала</translation>
    </message>
    <message>
        <source>System.ENOENT</source>
        <extracomment>no such file or directory</extracomment>
        <translation>нет такого файла или папки</translation>
    </message>
    <message>
        <source>System.EACCES</source>
        <extracomment>permission denied</extracomment>
        <translation>доступ запрещён</translation>
    </message>
    <message>
        <source>System.EPERM</source>
        <extracomment>operation not permitted</extracomment>
        <translation>операция не разрешена</translation>
    </message>
    <message>
        <source>System.EROFS</source>
        <extracomment>read-only file system</extracomment>
        <translation>файловая система только для чтения</translation>
    </message>
    <message>
        <source>System.ENOSPC</source>
        <extracomment>no space left on device</extracomment>
        <translation>на устройстве не осталось места</translation>
    </message>
    <message>
        <source>System.EDQUOT</source>
        <extracomment>disk quota exceeded</extracomment>
        <translation>превышена дисковая квота</translation>
    </message>
    <message>
        <source>System.EISDIR</source>
        <extracomment>is a directory</extracomment>
        <translation>это папка</translation>
    </message>
    <message>
        <source>System.ENOTDIR</source>
        <extracomment>not a directory</extracomment>
        <translation>это не папка</translation>
    </message>
    <message>
        <source>System.ENAMETOOLONG</source>
        <extracomment>the name is too long for the file system</extracomment>
        <translation>имя слишком длинное для файловой системы</translation>
    </message>
    <message>
        <source>System.ELOOP</source>
        <extracomment>its symbolic links form a loop</extracomment>
        <translation>его символические ссылки образуют петлю</translation>
    </message>
    <message>
        <source>System.EBUSY</source>
        <extracomment>it is in use by another program</extracomment>
        <translation>он занят другой программой</translation>
    </message>
    <message>
        <source>System.EEXIST</source>
        <extracomment>file exists</extracomment>
        <translation>файл уже существует</translation>
    </message>
    <message>
        <source>System.EXDEV</source>
        <extracomment>invalid cross-device link</extracomment>
        <translation>перемещение между файловыми системами невозможно</translation>
    </message>
    <message>
        <source>System.EIO</source>
        <extracomment>input/output error</extracomment>
        <translation>ошибка ввода-вывода</translation>
    </message>
    <message>
        <source>System.EMFILE</source>
        <extracomment>too many open files</extracomment>
        <translation>открыто слишком много файлов</translation>
    </message>
    <message>
        <source>System.ENFILE</source>
        <extracomment>too many open files in system</extracomment>
        <translation>в системе открыто слишком много файлов</translation>
    </message>
    <message>
        <source>System.EFBIG</source>
        <extracomment>file too large</extracomment>
        <translation>файл слишком велик</translation>
    </message>
    <message>
        <source>System.ETXTBSY</source>
        <extracomment>text file busy</extracomment>
        <translation>исполняемый файл занят</translation>
    </message>
    <message>
        <source>System.ENOMEM</source>
        <extracomment>cannot allocate memory</extracomment>
        <translation>не хватает памяти</translation>
    </message>
    <message>
        <source>System.ENOEXEC</source>
        <extracomment>exec format error</extracomment>
        <translation>неверный формат исполняемого файла</translation>
    </message>
    <message>
        <source>System.EAGAIN</source>
        <extracomment>resource temporarily unavailable</extracomment>
        <translation>ресурс временно недоступен</translation>
    </message>
    <message>
        <source>System.EINVAL</source>
        <extracomment>invalid argument</extracomment>
        <translation>недопустимый аргумент</translation>
    </message>
    <message>
        <source>System.Injected</source>
        <extracomment>injected fault</extracomment>
        <translation>сбой, внесённый тестом</translation>
    </message>
    <message>
        <source>WebPrivate</source>
        <extracomment>Your files stay in this tab: nothing is sent anywhere, and nothing is kept after it closes.</extracomment>
        <translation>Ваши файлы остаются в этой вкладке: ничего никуда не отправляется и ничего не хранится после её закрытия.</translation>
    </message>
    <message>
        <source>WebLanguage</source>
        <extracomment>Language</extracomment>
        <translation>Язык</translation>
    </message>
    <message>
        <source>WebLoading</source>
        <extracomment>Loading…</extracomment>
        <translation>Загрузка…</translation>
    </message>
    <message>
        <source>WebStepRom</source>
        <extracomment>1. ROM image</extracomment>
        <translation>1. Образ ROM</translation>
    </message>
    <message>
        <source>WebOpenRomHint</source>
        <extracomment>Open a ROM image (.bin, .gen, .md) or drop it anywhere on this page.</extracomment>
        <translation>Откройте образ ROM (.bin, .gen, .md) или перетащите его в любое место страницы.</translation>
    </message>
    <message>
        <source>WebNoRom</source>
        <extracomment>No ROM image open</extracomment>
        <translation>Образ ROM не открыт</translation>
    </message>
    <message>
        <source>WebFactTitle</source>
        <extracomment>Title</extracomment>
        <translation>Название</translation>
    </message>
    <message>
        <source>WebFactSize</source>
        <extracomment>Size</extracomment>
        <translation>Размер</translation>
    </message>
    <message>
        <source>WebFactIntro</source>
        <extracomment>Intro</extracomment>
        <translation>Интро</translation>
    </message>
    <message>
        <source>WebFactPalette</source>
        <extracomment>Palette</extracomment>
        <translation>Палитра</translation>
    </message>
    <message>
        <source>WebFactLines</source>
        <extracomment>Palette lines</extracomment>
        <translation>Строки палитры</translation>
    </message>
    <message>
        <source>WebFactMoreColours</source>
        <extracomment>More colours</extracomment>
        <translation>Больше цветов</translation>
    </message>
    <message>
        <source>WebMoreColoursShadow</source>
        <extracomment>shadowed tiles</extracomment>
        <translation>затенённые тайлы</translation>
    </message>
    <message>
        <source>WebMoreColoursRows</source>
        <extracomment>row palettes</extracomment>
        <translation>палитры рядов</translation>
    </message>
    <message>
        <source>WebMoreColoursBoth</source>
        <extracomment>shadowed tiles and row palettes</extracomment>
        <translation>затенённые тайлы и палитры рядов</translation>
    </message>
    <message>
        <source>WebMoreColoursFixed</source>
        <extracomment>four fixed lines</extracomment>
        <translation>четыре постоянные строки</translation>
    </message>
    <message>
        <source>WebMoreColoursOnScreen</source>
        <extracomment>%1, %2 colours on screen</extracomment>
        <translation>%1, цветов на экране: %2</translation>
    </message>
    <message>
        <source>WebFactSpeed</source>
        <extracomment>Speed</extracomment>
        <translation>Скорость</translation>
    </message>
    <message>
        <source>WebFactRewind</source>
        <extracomment>Auto-rewind</extracomment>
        <translation>Автоперемотка</translation>
    </message>
    <message>
        <source>WebBytes</source>
        <extracomment>%1 bytes</extracomment>
        <translation>%1 байт</translation>
    </message>
    <message>
        <source>WebIntroNone</source>
        <extracomment>not installed: the download gets it installed</extracomment>
        <translation>не установлено: скачанный образ получит его</translation>
    </message>
    <message>
        <source>WebIntroRefused</source>
        <extracomment>not installed, and Kestrane cannot install it into this ROM image (see why below)</extracomment>
        <translation>не установлено, и Kestrane не может установить его в этот образ ROM (почему — ниже)</translation>
    </message>
    <message>
        <source>WebNoChangeNoPatch</source>
        <extracomment>Nothing is changed yet, so there is no patch to make: the download is the ROM image as it was.</extracomment>
        <translation>Пока ничего не изменено, поэтому патча нет: скачивается образ ROM в прежнем виде.</translation>
    </message>
    <message>
        <source>WebIntroAt</source>
        <extracomment>installed at %1: your choices edit it</extracomment>
        <translation>установлено по адресу %1: ваш выбор изменит его</translation>
    </message>
    <message>
        <source>WebOn</source>
        <extracomment>on</extracomment>
        <translation>вкл.</translation>
    </message>
    <message>
        <source>WebOff</source>
        <extracomment>off</extracomment>
        <translation>выкл.</translation>
    </message>
    <message>
        <source>WebUnknown</source>
        <extracomment>unknown</extracomment>
        <translation>неизвестно</translation>
    </message>
    <message>
        <source>WebWarning</source>
        <extracomment>Warning:</extracomment>
        <translation>Предупреждение:</translation>
    </message>
    <message>
        <source>WebError</source>
        <extracomment>Error:</extracomment>
        <translation>Ошибка:</translation>
    </message>
    <message>
        <source>WebStepPalette</source>
        <extracomment>2. Palette line 0</extracomment>
        <translation>2. Строка палитры 0</translation>
    </message>
    <message>
        <source>WebPaletteHint</source>
        <extracomment>Choose a cell, then its colour among the console's 512: arrow keys move, Enter chooses, Escape closes.</extracomment>
        <translation>Выберите ячейку, затем её цвет из 512 цветов приставки: стрелки перемещают, Enter выбирает, Escape закрывает.</translation>
    </message>
    <message>
        <source>WebCell</source>
        <extracomment>Colour %1</extracomment>
        <translation>Цвет %1</translation>
    </message>
    <message>
        <source>WebImportPalette</source>
        <extracomment>Import .kstpal</extracomment>
        <translation>Импорт .kstpal</translation>
    </message>
    <message>
        <source>WebExportPalette</source>
        <extracomment>Export .kstpal</extracomment>
        <translation>Экспорт .kstpal</translation>
    </message>
    <message>
        <source>WebStepPicture</source>
        <extracomment>3. Picture</extracomment>
        <translation>3. Картинка</translation>
    </message>
    <message>
        <source>WebPictureHint</source>
        <extracomment>A 320x224 picture: BMP, PNG, JPEG or GIF. Without one the intro keeps its picture.</extracomment>
        <translation>Картинка 320x224: BMP, PNG, JPEG или GIF. Без неё интро сохраняет свою картинку.</translation>
    </message>
    <message>
        <source>WebRemovePicture</source>
        <extracomment>Remove picture</extracomment>
        <translation>Убрать картинку</translation>
    </message>
    <message>
        <source>WebJpegNote</source>
        <extracomment>JPEG pictures are decoded by this browser, which may give a shade here and there unlike the desktop's decoder; BMP, PNG and GIF come out the same everywhere.</extracomment>
        <translation>JPEG-картинки декодирует этот браузер, и отдельные оттенки могут отличаться от декодера настольной версии; BMP, PNG и GIF везде дают одно и то же.</translation>
    </message>
    <message>
        <source>WebTransparent</source>
        <extracomment>Palette colour of white pixels (1 to 16)</extracomment>
        <translation>Цвет палитры для белых пикселей (1–16)</translation>
    </message>
    <message>
        <source>WebDepth</source>
        <extracomment>Convert first to</extracomment>
        <translation>Сначала преобразовать в</translation>
    </message>
    <message>
        <source>WebLines</source>
        <extracomment>Palette lines</extracomment>
        <translation>Строки палитры</translation>
    </message>
    <message>
        <source>WebDither</source>
        <extracomment>Dithering</extracomment>
        <translation>Смешение цветов</translation>
    </message>
    <message>
        <source>WebDitherStrength</source>
        <extracomment>Dithering strength (0 to 100)</extracomment>
        <translation>Сила смешения (0–100)</translation>
    </message>
    <message>
        <source>WebStepPlayback</source>
        <extracomment>4. Playback</extracomment>
        <translation>4. Воспроизведение</translation>
    </message>
    <message>
        <source>WebSpeed</source>
        <extracomment>Speed of the picture's appearance</extracomment>
        <translation>Скорость появления картинки</translation>
    </message>
    <message>
        <source>WebStepPreview</source>
        <extracomment>5. Preview</extracomment>
        <translation>5. Предпросмотр</translation>
    </message>
    <message>
        <source>WebStepSave</source>
        <extracomment>6. Download</extracomment>
        <translation>6. Скачивание</translation>
    </message>
    <message>
        <source>WebDownload</source>
        <extracomment>Download %1</extracomment>
        <translation>Скачать %1</translation>
    </message>
    <message>
        <source>WebBps</source>
        <extracomment>and a BPS patch</extracomment>
        <translation>и BPS-патч</translation>
    </message>
    <message>
        <source>WebIps</source>
        <extracomment>and an IPS patch</extracomment>
        <translation>и IPS-патч</translation>
    </message>
    <message>
        <source>WebWorking</source>
        <extracomment>Working…</extracomment>
        <translation>Выполняется…</translation>
    </message>
    <message>
        <source>WebOpenRom</source>
        <extracomment>Open ROM image</extracomment>
        <translation>Открыть образ ROM</translation>
    </message>
    <message>
        <source>WebChoosePicture</source>
        <extracomment>Choose picture</extracomment>
        <translation>Выбрать картинку</translation>
    </message>
    <message>
        <source>WebNoFile</source>
        <extracomment>no file chosen</extracomment>
        <translation>файл не выбран</translation>
    </message>
    <message>
        <source>WebStateNone</source>
        <extracomment>no intro installed yet</extracomment>
        <translation>интро ещё не установлено</translation>
    </message>
    <message>
        <source>WebStateAt</source>
        <extracomment>intro installed at %1</extracomment>
        <translation>интро установлено по адресу %1</translation>
    </message>
    <message>
        <source>WebFixedOptions</source>
        <extracomment>Without Auto palette (the colours of palette line 0):</extracomment>
        <translation>Без автопалитры (цвета строки палитры 0):</translation>
    </message>
    <message>
        <source>WebDitherNone</source>
        <extracomment>none</extracomment>
        <translation>нет</translation>
    </message>
    <message>
        <source>WebDitherFloydSteinberg</source>
        <extracomment>Floyd–Steinberg</extracomment>
        <translation>Флойд — Стейнберг</translation>
    </message>
    <message>
        <source>WebDitherBayer</source>
        <extracomment>Bayer</extracomment>
        <translation>Байер</translation>
    </message>
    <message>
        <source>WebDitherPattern</source>
        <extracomment>pattern within each tile</extracomment>
        <translation>узор внутри каждой плитки</translation>
    </message>
    <message>
        <source>WebNothingYet</source>
        <extracomment>Open a ROM image: the intro's screen shows here, and the patched ROM image to download.</extracomment>
        <translation>Откройте образ ROM: здесь появятся экран интро и исправленный образ для скачивания.</translation>
    </message>
    <message>
        <source>WebCloseness</source>
        <extracomment>Closeness:</extracomment>
        <translation>Близость:</translation>
    </message>
    <message>
        <source>WebClosenessPerceptual</source>
        <extracomment>perceptual</extracomment>
        <translation>на глаз</translation>
    </message>
    <message>
        <source>WebClosenessRgb</source>
        <extracomment>RGB</extracomment>
        <translation>RGB</translation>
    </message>
    <message>
        <source>WebIntroLine</source>
        <extracomment>Kestrane puts an intro into a Sega Genesis / Mega Drive ROM image: a screen with your picture that the console shows before the game starts. Open a ROM image, make the intro, and download the ROM image with it.</extracomment>
        <translation>Kestrane встраивает интро в образ ROM для Sega Genesis / Mega Drive: экран с вашей картинкой, который приставка показывает перед запуском игры. Откройте образ ROM, настройте интро и скачайте образ ROM с ним.</translation>
    </message>
    <message>
        <source>WebGreyscale</source>
        <extracomment>Greyscale</extracomment>
        <translation>Оттенки серого</translation>
    </message>
    <message>
        <source>WebInvert</source>
        <extracomment>Invert colours</extracomment>
        <translation>Инвертировать цвета</translation>
    </message>
    <message>
        <source>WebDepth32</source>
        <extracomment>32 bits</extracomment>
        <translation>32 бита</translation>
    </message>
    <message>
        <source>WebDepth24</source>
        <extracomment>24 bits</extracomment>
        <translation>24 бита</translation>
    </message>
    <message>
        <source>WebDepth16</source>
        <extracomment>16 bits</extracomment>
        <translation>16 бит</translation>
    </message>
    <message>
        <source>WebDepth15</source>
        <extracomment>15 bits</extracomment>
        <translation>15 бит</translation>
    </message>
    <message>
        <source>WebDepth8</source>
        <extracomment>8 bits</extracomment>
        <translation>8 бит</translation>
    </message>
    <message>
        <source>WebTooLarge</source>
        <extracomment>%1 was not opened: it holds %2 bytes, and Kestrane takes at most %3.</extracomment>
        <translation>%1 не открыт: в нём %2 байт, а Kestrane принимает не больше %3.</translation>
    </message>
    <message>
        <source>WebPictureNotRom</source>
        <extracomment>%1 is a picture, not a ROM image: choose it in step 3.</extracomment>
        <translation>%1 — картинка, а не образ ROM: выберите её в шаге 3.</translation>
    </message>
    <message>
        <source>WebPaletteNotRom</source>
        <extracomment>%1 is a palette file, not a ROM image: import it in step 2.</extracomment>
        <translation>%1 — файл палитры, а не образ ROM: импортируйте его в шаге 2.</translation>
    </message>
    <message>
        <source>WebDropRefused</source>
        <extracomment>%1 was not opened: this page reads ROM images (.bin, .gen, .md, .smd), pictures (BMP, PNG, JPEG or GIF) and palette files (.kstpal).</extracomment>
        <translation>%1 не открыт: эта страница читает образы ROM (.bin, .gen, .md, .smd), картинки (BMP, PNG, JPEG или GIF) и файлы палитры (.kstpal).</translation>
    </message>
    <message>
        <source>WebDropOneEach</source>
        <extracomment>%1 was not opened: drop at most one ROM image, one picture and one palette file at a time.</extracomment>
        <translation>%1 не открыт: перетаскивайте за раз не больше одного образа ROM, одной картинки и одного файла палитры.</translation>
    </message>
    <message>
        <source>WebOutOfRange</source>
        <extracomment>Enter a whole number from %1 to %2: until then nothing is made.</extracomment>
        <translation>Введите целое число от %1 до %2: до тех пор ничего не создаётся.</translation>
    </message>
    <message>
        <source>WebFromDisk</source>
        <extracomment>This copy of the page works only from a web server. Opened from disk, open kestrane.html instead: it holds the whole program in one file.</extracomment>
        <translation>Эта копия страницы работает только с веб-сервера. С диска откройте вместо неё kestrane.html: в этом файле вся программа целиком.</translation>
    </message>
    <message>
        <source>WebCannotStart</source>
        <extracomment>Kestrane could not start in this browser: %1</extracomment>
        <translation>Kestrane не удалось запустить в этом браузере: %1</translation>
    </message>
    <message>
        <source>WebTryAutoPalette</source>
        <extracomment>This picture's colours do not all fit one palette line of console colours, so the nearest colours of palette line 0 stand in for them: tick Auto palette to choose the colours from the picture (up to 4 lines).</extracomment>
        <translation>Цвета этой картинки не все укладываются в одну строку палитры из цветов приставки, поэтому их заменят ближайшие цвета строки палитры 0: отметьте «Автопалитра», чтобы подобрать цвета по картинке (до 4 строк).</translation>
    </message>
    <message>
        <source>WebAutoReplaces</source>
        <extracomment>Auto palette takes its colours from the picture: the colours of step 2 are not used while it is ticked.</extracomment>
        <translation>Автопалитра берёт цвета из картинки: пока она отмечена, цвета из шага 2 не используются.</translation>
    </message>
    <message>
        <source>WebTransparentTitle</source>
        <extracomment>Pure white pixels of the picture take this colour of palette line 0; the other colours go to the nearest of the rest.</extracomment>
        <translation>Чисто белые пиксели картинки получают этот цвет строки палитры 0; остальные цвета — ближайший из прочих.</translation>
    </message>
    <message>
        <source>WebDepthTitle</source>
        <extracomment>Reduces the picture to fewer colours first, before its colours are matched to the palette.</extracomment>
        <translation>Сначала сводит картинку к меньшему числу цветов, а потом подбирает её цвета по палитре.</translation>
    </message>
    <message>
        <source>WebInvertTitle</source>
        <extracomment>Turns the picture's colours into their opposites before they are matched to the palette.</extracomment>
        <translation>Заменяет цвета картинки противоположными, прежде чем подобрать их по палитре.</translation>
    </message>
    <message>
        <source>WebClosenessTitle</source>
        <extracomment>How two colours are compared: perceptual follows the eye; RGB weighs red, green and blue alike.</extracomment>
        <translation>Как сравниваются два цвета: «на глаз» — как видит глаз; RGB — красный, зелёный и синий на равных.</translation>
    </message>
    <message>
        <source>WebSpeedTitle</source>
        <extracomment>How fast the picture fades in and out: 0 and 256 are the slowest, 240 the fastest. The seconds are the fade-in at 60 Hz.</extracomment>
        <translation>Как быстро картинка появляется и гаснет: 0 и 256 — медленнее всего, 240 — быстрее всего. Секунды — время появления при 60 Гц.</translation>
    </message>
    <message>
        <source>WebSpeedSeconds</source>
        <extracomment>%1 (%2 s)</extracomment>
        <translation>%1 (%2 с)</translation>
    </message>
</context>
</TS>
