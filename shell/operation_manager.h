#pragma once
// The macro engine's recording entry. Every command that records itself for macros comes here;
// the record goes to the macro recorder of the installed frame services, the one recorder of the
// program, and nowhere while none is installed.

class QByteArray;

class COperationManeger {
public:
    // Appends the command (kind kRecordCommand for the frame's, kRecordListCommand for the
    // list's) to the recording while a macro is being recorded.
    static void RecordOperation(int kind, int commandId);
    // The same with the command's parameter data (its dialog's choice in macro form).
    static void RecordOperation(int kind, int commandId, const QByteArray& data);
};
