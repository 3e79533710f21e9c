// Options page "日历": the calendar grid's look.
#pragma once

#include "ui/UOptPage.h"

class TOptCalendar : public TOptPage
{
    Q_OBJECT
public:
    explicit TOptCalendar(QWidget *parent = nullptr);
};
