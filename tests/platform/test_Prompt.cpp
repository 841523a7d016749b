// The window system's own prompts behind the Prompt seam, where their behaviour is ours to keep.
#include "platform/Prompt.h"
#include "support/DialogDriver.h"
#include "support/QStringPrinter.h"
#include "support/TestFolder.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <gtest/gtest.h>

using namespace qv;
using qvtest::DialogDriver;

namespace {

// The save dialog asks before it replaces a file that exists: No keeps the dialog open, Yes
// gives the name back.
TEST(SaveDialog, AsksBeforeReplacingAnExistingFile)
{
    qvtest::TestFolder folder;
    const QString existing = folder.file("old.csv");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept\r\n");
    }
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "yes" : "no");
        DialogDriver drv;
        auto &dialog = drv.next().setText("fileNameEdit", existing).key("fileNameEdit", Qt::Key_Return);
        if (answer == QMessageBox::No)
            dialog.check([](QWidget *d) { EXPECT_TRUE(d->isVisible()); }).key("", Qt::Key_Escape);
        drv.next().check([answer](QWidget *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            ASSERT_NE(box, nullptr);
            EXPECT_NE(box->text().indexOf("old.csv"), -1);
            box->button(answer)->click();
        });
        const QString chosen = Prompt::saveFileName("save", folder.file("new.csv"), "csv (*.csv)");
        EXPECT_EQ(chosen, answer == QMessageBox::Yes ? existing : QString());
        EXPECT_EQ(drv.done(), 2);
    }
}

} // namespace
