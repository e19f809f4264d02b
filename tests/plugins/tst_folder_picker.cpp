/*
 * Tests the folder-picker plugin. A client call makes the host open a QFileDialog, parented to the
 * test window. The task settles with the chosen path when the dialog is accepted, with nullopt on
 * reject or when the host is destroyed, and with a FolderPickerError when a second call comes
 * while a dialog is open. Each test function gets a fresh shown window from init, released in
 * cleanup.
 */
#include "engine/messenger.h"
#include "plugins/folder_picker/folder_picker_client.h"
#include "plugins/folder_picker/folder_picker_host.h"
#include "fixtures/sync/await_task.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace plumaris;
using plugins::FolderPickerClient;
using plugins::FolderPickerError;
using plugins::FolderPickerHost;

class TestFolderPicker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void chosenFolderComesBack();
    void cancelAnswersNone();
    void secondPickerWhileOpenIsBusy();
    void pluginGoingAwayEndsTheCall();

private:
    std::unique_ptr<QWidget> m_window;
    // Created once with the test object and shared by all test functions. init's mkpath still
    // returns true once the folder exists.
    QTemporaryDir m_dir;
};

void TestFolderPicker::init() {
    m_window = std::make_unique<QWidget>();
    m_window->show();
    // The folder name holds a space and non-ASCII letters, and chosenFolderComesBack expects it
    // back as the cleaned path.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Exportaciones 2026/ñandú")));
}

void TestFolderPicker::cleanup() {
    m_window.reset();
}

void TestFolderPicker::chosenFolderComesBack() {
    engine::Messenger m;
    FolderPickerHost host(m.host(), m_window.get());
    auto task = FolderPickerClient(m.app()).getDirectoryPath(m_dir.path());
    // The dialog opens asynchronously after the call, so the test polls for it.
    QTRY_VERIFY_WITH_TIMEOUT(host.dialog() && host.dialog()->isVisible(), waits::kMs);
    QFileDialog* dialog = host.dialog();
    QCOMPARE(dialog->parentWidget(), m_window.get());
    QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(m_dir.path()).canonicalPath());
    // The call stays pending while the dialog is open.
    QVERIFY(!task.isReady());

    const QString chosen = QDir(m_dir.path()).filePath(QStringLiteral("Exportaciones 2026/ñandú"));
    dialog->selectFile(chosen);
    // accept is invoked by name through the meta-object, as a slot.
    QMetaObject::invokeMethod(dialog, "accept");
    const std::optional<QString> path = synctest::await(task);
    QVERIFY(path.has_value());
    QCOMPARE(*path, QDir::cleanPath(chosen));
}

void TestFolderPicker::cancelAnswersNone() {
    engine::Messenger m;
    FolderPickerHost host(m.host(), m_window.get());
    auto task = FolderPickerClient(m.app()).getDirectoryPath(QStringLiteral("/no/such/folder"));
    QTRY_VERIFY_WITH_TIMEOUT(host.dialog() && host.dialog()->isVisible(), waits::kMs);
    host.dialog()->reject();
    QCOMPARE(synctest::await(task), std::nullopt);
    // After a reject, the host drops its dialog.
    QTRY_VERIFY_WITH_TIMEOUT(!host.dialog(), waits::kMs);
}

void TestFolderPicker::secondPickerWhileOpenIsBusy() {
    engine::Messenger m;
    FolderPickerHost host(m.host(), m_window.get());
    const FolderPickerClient client(m.app());
    auto first = client.getDirectoryPath(m_dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(host.dialog(), waits::kMs);
    auto second = client.getDirectoryPath(m_dir.path());
    // The second call settles at once with FolderPickerError, and the first dialog stays open.
    QVERIFY(second.isReady());
    QVERIFY_THROWS_EXCEPTION(FolderPickerError, synctest::await(second));
    // The first dialog is still the teacher's to answer.
    host.dialog()->reject();
    QCOMPARE(synctest::await(first), std::nullopt);
}

void TestFolderPicker::pluginGoingAwayEndsTheCall() {
    engine::Messenger m;
    auto host = std::make_unique<FolderPickerHost>(m.host(), m_window.get());
    auto task = FolderPickerClient(m.app()).getDirectoryPath(m_dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(host->dialog(), waits::kMs);
    // Destroying the host while its dialog is open still settles the pending call, with nullopt.
    host.reset();
    QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), waits::kMs);
    QCOMPARE(synctest::await(task), std::nullopt);
}

QTEST_MAIN(TestFolderPicker)
#include "tst_folder_picker.moc"
