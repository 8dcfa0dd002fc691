/*
 * Passes each recorded command, with or without parameter data, to the installed frame services
 * and drops it when there are none.
 */
#include "shell/operation_manager.h"

#include "shell/frame_services.h"

void COperationManeger::RecordOperation(int kind, int commandId)
{
    if (FrameServices* services = InstalledFrameServices())
        services->RecordOperation(kind, commandId);
}

void COperationManeger::RecordOperation(int kind, int commandId, const QByteArray& data)
{
    if (FrameServices* services = InstalledFrameServices())
        services->RecordOperationData(kind, commandId, data);
}
