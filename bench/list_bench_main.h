// The main of the list's folder benchmarks: an offscreen application, data folders in a temporary
// directory, message boxes answered with their defaults, and one list window the benchmarks share.
#pragma once

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "platform/modal.h"
#include "views/list/reg_list.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

inline int RunListBenchmarks(int argc, char** argv, QTemporaryDir*& dataFolder, CRegList*& theList)
{
    using namespace Qt::StringLiterals;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir folder;
    dataFolder = &folder;
    DataFolders.accountFolder = folder.path() + u"/Account/"_s;
    DataFolders.workFolder = folder.path() + u"/Work/"_s;
    QDir().mkpath(DataFolders.workFolder);
    ListCacheCount = 0;
    platform::SetModalHook(
        [](const platform::ModalRequest& request) { return platform::DefaultAnswer(request.flags); });
    auto list = std::make_unique<CRegList>();
    list->resize(1000, 720);
    list->OnCreate();
    theList = list.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    list->OnDestroy();
    theList = nullptr;
    dataFolder = nullptr;
    return 0;
}
