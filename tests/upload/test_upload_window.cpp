// The editor's side of uploading: the Web Server dialog keeps the server per
// project in the settings, and Script > Upload... runs on a worker thread
// against a real sshd, asking about the unknown host with its fingerprint.

#include <gtest/gtest.h>
#include <signal.h>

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

// A Secret Service of the test's own: a session bus and gnome-keyring in a
// throw-away folder, its login keyring made and unlocked with a made-up
// password, stopped again when done.
class KeyringSession {
public:
    explicit KeyringSession(const fs::path& folder) : folder_(folder) {
        fs::create_directories(folder / "run");
        const std::string in = "'" + folder.string() + "'";
        Run("cd " + in + " && export HOME=" + in + " XDG_DATA_HOME=" + in + "/data XDG_RUNTIME_DIR=" + in +
            "/run && dbus-daemon --session --fork --print-address=3 --print-pid=4 3>address 4>bus.pid && "
            "export DBUS_SESSION_BUS_ADDRESS=$(cat address) && { printf throw-away | gnome-keyring-daemon "
            "--foreground --unlock --components=secrets >keyring.log 2>&1 & echo $! >keyring.pid; } && "
            "for i in $(seq 200); do dbus-send --session --print-reply --dest=org.freedesktop.DBus "
            "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | "
            "grep -q true && exit 0; sleep 0.05; done; cat keyring.log; exit 1");
    }
    ~KeyringSession() {
        for (const char* pid : {"keyring.pid", "bus.pid"})
            ::kill(std::stoi(ReadBytes(folder_ / pid)), SIGTERM);
    }
    std::string address() const {
        std::string text = ReadBytes(folder_ / "address");
        return text.substr(0, text.find('\n'));
    }

private:
    fs::path folder_;
};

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

// The password typed in the Web Server dialog goes to a real Secret Service
// and comes back from it; the settings gain the address and nothing else.
TEST_F(UploadWindowTest, ThePasswordIsKeptInTheKeyringOnly) {
    KeyringSession keyring(program() / "keyring");
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", keyring.address().c_str());
    const QString project = writeProject("Trip.mvl", "Trip");
    form->openProjectByPath(project);
    const int before = settings.valueCount();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<WebServerDialog*>(QApplication::activeModalWidget());
        dialog->findChild<QLineEdit*>("edtServerUrl")->setText("https://ann@example.org/www");
        dialog->findChild<QLineEdit*>("edtPassword")->setText("Kept-7f3a");
        dialog->findChild<QCheckBox*>("chkRememberPassword")->setChecked(true);
        dialog->accept();
    });
    actions().webServerAction->trigger();
    EXPECT_EQ(prompter.count(Kind::Error), 0) << (prompter.last() ? prompter.last()->text.toStdString() : "");
    const auto kept = [](const std::string& url) {
        return KeptPassword(QString::fromStdString(ParseServerAddress(url).text()));
    };
    EXPECT_EQ(kept("https://ann@example.org/www"), "Kept-7f3a");
    EXPECT_EQ(kept("https://bob@example.org/www"), std::nullopt);
    EXPECT_EQ(settings.valueCount(), before + 2);  // the address and the FTP switch
    EXPECT_EQ(StoredWebServer(form->editor(), project)->url, "https://ann@example.org/www");
}

}  // namespace
}  // namespace marivel::test
