#pragma once
// The object layer of a PDF file: numbered objects written one after the
// other as they are ready, deflated streams, and the cross-reference table
// that ends the file. It knows nothing of pages or fonts.
#include <QByteArray>
#include <QByteArrayView>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QIODevice;

namespace korva::reporting::pdf {

// Appends PDF tokens to a buffer: numbers in the shortest plain form a PDF
// reader takes (no exponent, at most three decimals), names and strings.
// Each token but raw text and hex16 ends with the blank that parts it from
// the next.
class Tokens {
public:
    explicit Tokens(QByteArray &out) : m_out(out) {}
    Tokens &raw(QByteArrayView text)
    {
        m_out.append(text);
        return *this;
    }
    Tokens &num(double value);
    // The value a reader gets back from num().
    static double rounded(double value);
    Tokens &integer(long long value)
    {
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        m_out.append(buffer, end - buffer);
        m_out.append(' ');
        return *this;
    }
    Tokens &ref(int object) { return integer(object).raw("0 R "); }
    // A name: "/" and its bytes, any byte outside '!'..'~', the delimiters
    // ( ) < > [ ] { } / % and '#' itself written as #xx, as PDF escapes
    // them, so that every byte comes back as it was.
    Tokens &name(QByteArrayView bytes);
    // Sixteen bits as four hexadecimal digits, with nothing after them.
    Tokens &hex16(unsigned value);
    // A text string: UTF-16 with a byte-order mark, in hexadecimal.
    Tokens &text(const QString &value);

private:
    static long long thousandths(double value);
    QByteArray &m_out;
};

class PdfFile {
public:
    // The first bytes of the file, naming the version 1.`minor`; every
    // version's line has the same length, so a writer may put a later one
    // over the first once it knows what the file uses.
    static QByteArray versionLine(int minor) { return "%PDF-1." + QByteArray::number(minor); }
    static constexpr int kBaseVersion = 4;

    // Writes the header; the device stays the caller's.
    explicit PdfFile(QIODevice &out);
    ~PdfFile();
    PdfFile(const PdfFile &) = delete;
    PdfFile &operator=(const PdfFile &) = delete;

    // A number for an object written later (objects may refer to it before).
    int reserve() { return ++m_count; }
    void writeObject(int id, QByteArrayView body);
    // A stream object: `dictionary` holds the entries beside /Length and
    // /Filter; the data is deflated.
    void writeStream(int id, QByteArrayView dictionary, QByteArrayView data);
    // The cross-reference table and trailer. Every reserved object must have
    // been written.
    void finish(int catalog, int info);
    // False once a write failed or an object was left unwritten (objects
    // still on their way to the file are not known yet; drain() waits for them).
    bool ok() const { return m_ok.load(std::memory_order_acquire); }

    // From now on objects are deflated and written on a thread of their own,
    // in the order given, while the caller makes the next ones; a few wait
    // at most. The device is the thread's until finish() or drain().
    void writeInBackground();
    // Waits until every object given so far is in the file.
    void drain();

private:
    struct Task {
        int id;
        int count; // objects reserved when it was given
        bool stream;
        QByteArray dictionary, data;
    };
    void write(QByteArrayView bytes);
    void begin(int id, int count);
    void writeNow(const Task &task);
    void give(Task &&task);
    void work();
    void stopWorker();

    QIODevice &m_out;
    qint64 m_offset = 0;
    int m_count = 0;
    std::vector<qint64> m_offsets; // by object number - 1; -1 while unwritten
    struct Deflater;
    std::unique_ptr<Deflater> m_deflater; // one for all streams: set up once, reset for each
    std::atomic<bool> m_ok = true;
    // The background writer: tasks given and not written, and whether one is being written.
    std::thread m_worker;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Task> m_tasks;
    bool m_writing = false;
    bool m_stop = false;
};

} // namespace korva::reporting::pdf
