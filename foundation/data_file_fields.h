#pragma once
// Field visitors over the data files' records. A record's layout is written once, as a walk that
// hands each field in file order to a visitor: Int for an int32 (signed or not), Str for a string, Font for a
// font record and Password for a password (plain in memory; in the file, its stored form or the
// keyring's marker, through the password store with the field's keyring key). The three
// visitors here write the record, read it, or step over it to measure it. The measure keeps the
// int32 it reads in a field it may change, so that a walk can branch on a word it has just read
// (an in-use word); it never keeps a string.

#include "foundation/password_store.h"
#include "foundation/program_data_file.h"

#include <QString>
#include <QtGlobal>

struct DataFieldWriter {
    DataFileWriter& out;
    void Int(qint32 value) { out.WriteInt32(value); }
    void Int(quint32 value) { out.WriteInt32(qint32(value)); }
    void Str(const QString& text) { out.WriteString(text); }
    void Font(const LogFontRecord& font) { font.Write(out); }
    void Password(const QString& password, const QString& secretKey)
    {
        out.WriteString(StorePasswordField(secretKey, password));
    }
};

struct DataFieldReader {
    DataFileReader in;
    void Int(qint32& value) { value = in.ReadInt32(); }
    void Int(quint32& value) { value = quint32(in.ReadInt32()); }
    void Str(QString& text) { text = in.ReadString(); }
    void Font(LogFontRecord& font) { font = LogFontRecord::Read(in); }
    void Password(QString& password, const QString& secretKey)
    {
        password = LoadPasswordField(secretKey, in.ReadString());
    }
};

struct DataFieldMeasure {
    DataFileReader in;
    void Int(qint32& value) { value = in.ReadInt32(); }
    void Int(const qint32&) { in.ReadInt32(); }
    void Int(const quint32&) { in.ReadInt32(); }
    void Str(const QString&) { in.SkipString(); }
    void Font(const LogFontRecord&) { in.ReadBytes(LogFontRecord::kSize); }
    void Password(const QString&, const QString&) { in.SkipString(); }
};
