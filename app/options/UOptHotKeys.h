// Options page "热键": the global hot keys.
#pragma once

#include "app/options/UOptPage.h"

class TOptHotKeys : public TOptPage
{
    Q_OBJECT
public:
    explicit TOptHotKeys(QWidget *parent = nullptr);
};
