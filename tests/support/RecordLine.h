#pragma once
// Library record lines for tests.
#include <QMap>
#include <QString>
#include <initializer_list>
#include <utility>

// A line of field_count TAB-ended fields, empty but for the given ones
// (numbered from 1, as the record's fields are).
QString RecordLine(std::initializer_list<std::pair<int, QString>> fields, int field_count = 53);
QString RecordLine(const QMap<int, QString>& fields);

// The record line with the given fields replaced.
QString WithFields(QString line, std::initializer_list<std::pair<int, QString>> fields);
