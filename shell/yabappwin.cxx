#include "yabappwin.hxx"

YabAppWindow::~YabAppWindow() = default;
