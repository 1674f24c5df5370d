#pragma once
// Our own pictures: the toolbar's 32 x 32 buttons, the page tabs and the
// program icon, drawn at start so the executable needs no image files.
#include <QIcon>
#include <QPixmap>

enum class ToolbarPicture { Exit, Reset, Port, Utility, Version, SendConsole, Dashboard };
enum class TabPicture { Monitor, Communication, Settings };

QPixmap ToolbarPixmap(ToolbarPicture picture);
QIcon TabIcon(TabPicture picture);
QPixmap ProgramPicture();
