// Options page "外观": style, list heights and lines, the interface and today-page fonts.
#pragma once

#include "ui/UOptPage.h"

class TOptLook : public TOptPage
{
    Q_OBJECT
public:
    explicit TOptLook(QWidget *parent = nullptr);
};
