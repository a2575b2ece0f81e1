#pragma once

#include <QJsonObject>

// The catalogue a fresh data folder starts with: one account, Media Library categories with
// credits and tags, and projects with nested folders. Passwords are filled in by the caller.
QJsonObject demoData();
