#pragma once

#include <QWidget>

class DataManager;

// Stands in for the preferences window until it exists: a plain window that says where the
// preferences will be. It has the preferences window's shape (made with the session, shown
// with showWindow()), so that putting the real one in its place changes one line.
class PlaceholderPreferencesWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit PlaceholderPreferencesWindow(DataManager *dataManager, QWidget *parent = nullptr);

    void showWindow();
};
