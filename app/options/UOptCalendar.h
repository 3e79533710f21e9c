// Options page "日历": the calendar grid's look.
#pragma once

#include "app/options/UOptPage.h"

class TOptCalendar : public TOptPage
{
    Q_OBJECT
public:
    explicit TOptCalendar(QWidget *parent = nullptr);
};
