// Qt's own texts in the windows the program shows (message box and file dialog buttons and
// labels) come from Qt's Japanese translation.
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "ModalAnswerer.h"
#include "app/PictureDialog.h"
#include "app/Translations.h"

// Its texts are checked under whatever translations the application installed before the tests
// run.
class TranslationTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function: without Qt's translation file every comparison of Japanese
    // text would fail, so each test is skipped instead, naming the file that was looked for.
    void init() {
        if (!QFile::exists(ToolkitTranslationFile()))
            QSKIP(qPrintable(QStringLiteral("Qt's Japanese texts are not installed (%1 is missing; "
                                            "Debian package qt6-translations-l10n)")
                                 .arg(ToolkitTranslationFile())));
    }

    // Qt's Japanese text for OK is "OK" itself; the Cancel button shows that the box's buttons
    // are translated.
    void messageBoxButtons() {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("kensa"), QStringLiteral("text"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
        // Only Cancel proves that the box is translated, because the OK text above is the same in
        // both languages.
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
    }

    void pictureDialogButtonsAndLabels() {
        QStringList texts;
        ModalAnswerer answerer;
        // The inspector runs while the picture dialog is shown and finds its widgets by object
        // name; a missing button box ends the run instead of failing the comparison later.
        answerer.InspectFileDialogs([&texts](QFileDialog* dialog) {
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            if (!buttons) qFatal("the picture dialog has no buttons");
            texts << buttons->button(QDialogButtonBox::Open)->text()
                  << buttons->button(QDialogButtonBox::Cancel)->text()
                  << dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text()
                  << dialog->findChild<QLabel*>(QStringLiteral("fileTypeLabel"))->text();
        });
        // An empty choice cancels the dialog, so choose() returns an empty string, and by then the
        // inspector has already collected the four texts.
        answerer.ChooseFile(QString());
        PictureDialog dialog(nullptr);
        QCOMPARE(dialog.choose(), QString());
        // The &O and &N in the expected texts mark keyboard accelerators.
        QCOMPARE(texts, (QStringList{QStringLiteral("開く(&O)"), QStringLiteral("キャンセル"),
                                     QStringLiteral("ファイル名(&N):"),
                                     QStringLiteral("ファイルの種類:")}));
    }
};

// Runs through qExec with the command line it is given, so Qt Test's usual options apply to this
// class alone.
int RunTranslationTests(int argc, char** argv) {
    TranslationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TranslationTest.moc"
