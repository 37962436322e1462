// The editor's side of uploading: the Web Server dialog keeps the server per
// project in the settings, and Script > Upload... runs on a worker thread
// against a real sshd, asking about the unknown host with its fingerprint.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>

#include "documents/documents_fixture.h"
#include "documents/upload_commands.h"
#include "documents/web_server_dialog.h"
#include "editor/status_line.h"
#include "support/scoped_env.h"
#include "upload/test_servers.h"

namespace marivel::test {
namespace {

namespace fs = std::filesystem;

class UploadWindowTest : public DocumentsTest {
protected:
    // Answers the Web Server dialog once it shows: each address in turn,
    // pressing OK after each, then Cancel if the dialog still stands.
    void answerDialog(const QStringList& urls, QStringList* messages) {
        QTimer::singleShot(0, [urls, messages] {
            auto* dialog = qobject_cast<WebServerDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (const QString& url : urls) {
                dialog->findChild<QLineEdit*>("edtServerUrl")->setText(url);
                dialog->accept();
                messages->push_back(dialog->findChild<QLabel*>("lblServerWarning")->text());
                if (!dialog->isVisible()) return;
            }
            dialog->reject();
        });
    }
};

TEST_F(UploadWindowTest, TheServerIsKeptPerProjectAndNeverWithAPassword) {
    const QString project = writeProject("Trip.mvl", "Trip");
    form->openProjectByPath(project);
    QStringList messages;
    answerDialog(
        {"sftp://ann:hunter2@example.org/www", "ftp://ann@example.org/www", "sftp://ann@example.org/www"},
        &messages);
    actions().webServerAction->trigger();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[0].contains("holds a password")) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains("Allow unencrypted FTP")) << messages[1].toStdString();
    const auto stored = StoredWebServer(form->editor(), project);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->url, "sftp://ann@example.org/www");
    // Another project has none of its own.
    EXPECT_FALSE(StoredWebServer(form->editor(), QString::fromStdString((program() / "Other.mvl").string())));
}

TEST_F(UploadWindowTest, UploadsOnAWorkerThreadAndAsksAboutAnUnknownHost) {
    TestServer server(Protocol::Sftp);
    WriteBytes(server.sshFolder() / "known_hosts", "");
    ScopedEnv home("HOME", server.home().c_str());
    ScopedEnv data("XDG_DATA_HOME", (program() / "data").c_str());
    const QString project = writeProject("Trip.mvl", "Trip");
    form->openProjectByPath(project);
    type("Trip2");  // an unmodified project is not written again
    actions().saveAction->trigger();
    ASSERT_TRUE(fs::exists(program() / "Trip.html"));
    StoreWebServer(form->editor(), project, {QString::fromStdString(server.url()), false});

    prompter.clear();
    prompter.queueAnswer(Answer::Yes);
    auto* commands = form->findChild<UploadCommands*>();
    ASSERT_NE(commands, nullptr);
    QSignalSpy finished(commands, &UploadCommands::finished);
    actions().uploadAction->trigger();
    // The window goes on while the upload runs, with a Cancel button below.
    EXPECT_NE(form->findChild<QPushButton*>("btnCancelUpload"), nullptr);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(finished.at(0).at(0).toBool())
        << (prompter.last() ? prompter.last()->text.toStdString() : "");
    ASSERT_EQ(prompter.count(Kind::YesNo), 1);
    EXPECT_TRUE(prompter.last()->text.contains(QString::fromStdString(server.hostKeyFingerprint())));
    EXPECT_EQ(ReadBytes(server.site() / "Trip.html"), ReadBytes(program() / "Trip.html"));
    EXPECT_TRUE(fs::exists(server.site() / "tessalinecfg.js"));
    EXPECT_FALSE(fs::exists(server.site() / "Trip.mvl"));
    EXPECT_NE(ReadBytes(server.sshFolder() / "known_hosts").find("ssh-ed25519"), std::string::npos);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->findChild<QPushButton*>("btnCancelUpload"), nullptr);
}

// A file removed from the server by hand while the record still claims it:
// a plain upload trusts the record and sends nothing; Check the Server lists
// the folder and puts it back, also with the record lost.
TEST_F(UploadWindowTest, CheckTheServerPutsBackWhatWasRemovedByHand) {
    TestServer server(Protocol::Sftp);
    WriteBytes(server.sshFolder() / "known_hosts", server.hostKeyLine());
    ScopedEnv home("HOME", server.home().c_str());
    ScopedEnv data("XDG_DATA_HOME", (program() / "data").c_str());
    const QString project = writeProject("Trip.mvl", "Trip");
    form->openProjectByPath(project);
    type("Trip2");
    actions().saveAction->trigger();
    StoreWebServer(form->editor(), project, {QString::fromStdString(server.url()), false});
    QSignalSpy finished(form->findChild<UploadCommands*>(), &UploadCommands::finished);
    const auto run = [&](QAction* command) {
        finished.clear();
        command->trigger();
        EXPECT_TRUE(finished.wait(20000) && finished.at(0).at(0).toBool());
        return form->statusLine().currentMessage().toStdString();
    };
    const fs::path config = server.site() / "tessalinecfg.js";
    run(actions().uploadAction);
    fs::remove(config);
    EXPECT_EQ(run(actions().uploadAction), "Uploaded 0 files, removed 0, 4 unchanged");
    EXPECT_FALSE(fs::exists(config));
    EXPECT_EQ(run(actions().checkServerAction),
              "Checked the server: uploaded 1 file (tessalinecfg.js), removed 0, 3 unchanged");
    EXPECT_EQ(ReadBytes(config), ReadBytes(program() / "tessalinecfg.js"));
    // Started from the Web Server dialog, without a record: nothing is known
    // to be the same, so everything goes up once.
    fs::remove(config);
    fs::remove_all(program() / "data" / "Marivel" / "uploads");
    QTimer::singleShot(
        0, [] { QApplication::activeModalWidget()->findChild<QPushButton*>("btnCheckServer")->click(); });
    EXPECT_EQ(run(actions().webServerAction).find("Checked the server: uploaded 4 files"), 0);
    EXPECT_EQ(ReadBytes(config), ReadBytes(program() / "tessalinecfg.js"));
}

}  // namespace
}  // namespace marivel::test
