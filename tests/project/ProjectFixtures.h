// Projects made from the shipped definitions, with a fixed clock and program version, in a private folder.
#pragma once

#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLApp.h"
#include "platform/DateTime.h"
#include "platform/ScriptedUiServices.h"
#include "project/ProjectObject.h"
#include "project/XMLProject.h"
#include "shell/ApplicationContext.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

inline constexpr const char* ProgramVersionText = "1.7.0.170";
inline constexpr const char* BrandText = "KavroTech";

// The shipped definitions, loaded once per test, and a scripted user interface.
class ProjectTest : public testing::Test {
protected:
    ProjectTest() {
        FObjects.LoadFromFile(QStringLiteral(TESSORA_DATA "/TessoraO.XML"));
        FObjects.CreateReferenceManager();
        FViews.LoadFromFile(QStringLiteral(TESSORA_DATA "/TessoraV.XML"));
        FViews.CreateReferenceManager();
        SetApplicationDefinitionDocuments(&FObjects, &FViews);
    }
    ~ProjectTest() override { SetApplicationDefinitionDocuments(nullptr, nullptr); }

    static TDateTime FixedTime() {
        TDateTime date = 0;
        TDateTime time = 0;
        TryEncodeDate(2024, 3, 5, date);
        TryEncodeTime(14, 30, 0, 0, time);
        return CombineDateTime(date, time);
    }
    // The document settings the opener takes from the settings and the program.
    static void PrepareDocument(TXMLProject& document, const QString& path) {
        document.Clock = &FixedTime;
        document.ProgramVersion = QString::fromLatin1(ProgramVersionText);
        document.Brand = QString::fromLatin1(BrandText);
        document.UpdateBrandOnSave = true;
        document.SetFileName(path);
    }
    QString PathOf(const QString& name) const { return FDir.filePath(name); }

    // A new project as the shell makes one: document, skeleton, versions, recursive save, country, file.
    template <class T = TProject>
    std::unique_ptr<T> NewProject(const QString& name, const QString& password = {}) {
        auto project = TProject::Build<T>(&FObjects, name, &FViews);
        project->CreateDocument(nullptr);
        TXMLProject& document = *project->GetXMLProject();
        project->InitNewDocument();
        PrepareDocument(document, PathOf(name + ".cdb"));
        if (!password.isEmpty())
            document.SetPassword(password);
        document.StampVersions();
        project->SaveToXML(true, false);
        project->SetCountryCodeDefault(QStringLiteral("AU"));
        document.Save();
        return project;
    }
    // Opens a project file as the shell does; the failure of any step propagates.
    template <class T = TProject> std::unique_ptr<T> OpenProject(const QString& path) {
        auto project = TProject::Build<T>(&FObjects, QString(), &FViews);
        project->CreateDocument(nullptr);
        TXMLProject& document = *project->GetXMLProject();
        PrepareDocument(document, path);
        document.Load();
        project->AttachOpenedDocument();
        project->LoadFromXML(true);
        return project;
    }
    static QByteArray FileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The UTF-16 file as text, without its byte order mark.
    static QString FileText(const QString& path) {
        QStringDecoder decoder(QStringDecoder::Utf16);
        return decoder.decode(FileBytes(path));
    }

    TApplicationContext FContext;
    TXMLApp FObjects{nullptr};
    TXMLApp FViews{nullptr};
    QTemporaryDir FDir;
    TScriptedUiServices FUi;
    TUiServicesScope FUiScope{FUi};
};
