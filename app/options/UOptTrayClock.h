// Options page "托盘时钟": the tray clock and its simple or six-part text.
#pragma once

#include "ui/UOptPage.h"

class TOptTrayClock : public TOptPage
{
    Q_OBJECT
public:
    explicit TOptTrayClock(QWidget *parent = nullptr);
};
