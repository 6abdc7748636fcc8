#pragma once
// LibreOffice behind the automation classes:
//  - "com.sun.star.ServiceManager": present when the program soffice is on the
//    PATH; its desktop ("com.sun.star.frame.Desktop") opens a document in a new,
//    visible Calc window of the user's LibreOffice (soffice --calc FILE);
//  - CalcApplicationClass: a private, invisible LibreOffice started for the
//    caller and driven cell by cell through UNO, by a small Python program on
//    the python3-uno bridge (calc_bridge.py). It needs soffice and python3 with
//    the uno module.
#include "automation/Automation.h"
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace korva::automation {

// Registers the classes above (the registry does this itself).
void registerLibreOffice(Registry &registry);

// soffice as found on the PATH; empty when LibreOffice is not installed.
QString sofficeProgram();

// One private LibreOffice and the bridge program that speaks UNO to it: one
// JSON request a line on the program's input, one JSON answer a line back.
class UnoBridge {
public:
    // Starts both and waits until LibreOffice answers; raises EOleError.
    UnoBridge();
    ~UnoBridge();
    UnoBridge(const UnoBridge &) = delete;
    UnoBridge &operator=(const UnoBridge &) = delete;

    // Runs one operation; raises EOleError with LibreOffice's message.
    QJsonValue call(const QString &op, QJsonObject args = {});
    // Ends LibreOffice and the bridge; later calls raise.
    void quit();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

private:
    QJsonObject readAnswer(int timeoutMs);
    [[noreturn]] void fail(const QString &why);

    QTemporaryDir m_dir; // the bridge program and LibreOffice's private profile
    QProcess m_process;
};

class CalcWorkbook;

// The spreadsheet application on a private, invisible LibreOffice Calc.
class CalcApplication : public SpreadsheetApplication, private Workbooks {
public:
    CalcApplication();
    ~CalcApplication() override;

    QString className() const override { return CalcApplicationClass; }
    Workbooks &workbooks() override { return *this; }
    // The private instance has no window: asking to show it raises.
    void setVisible(bool visible) override;
    void quit() override;

private:
    int count() override;
    Workbook &add(int templateKind) override;
    Workbook &open(const QString &path) override;
    Workbook &item(int index) override;
    Workbook &adopt(int bookIndex);

    std::unique_ptr<UnoBridge> m_bridge;
    std::vector<std::unique_ptr<CalcWorkbook>> m_books;
};

} // namespace korva::automation
