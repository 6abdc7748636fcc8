/*
 * Builds PDF syntax in byte buffers and writes numbered objects to a device, keeping each one's
 * byte offset for the table at the end. An object passes as a Task to give(), which writes it on
 * the spot or, once writeInBackground() has run, queues it for work() on the other thread. m_lock
 * guards the queue, m_writing and m_stop; the offsets and the deflater have no lock, so finish()
 * drains and joins before it reads the offsets. Numbers are reserved first, objects written next,
 * and finish() comes last.
 */
#include "reporting/PdfFile.h"
#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <zlib.h>

namespace korva::reporting::pdf {

double Tokens::rounded(double value)
{
    // Goes through the same integer as num(), so the two cannot drift apart: 1.23456 becomes 1235
    // and comes back as 1.235.
    return double(thousandths(value)) / 1000.0;
}

long long Tokens::thousandths(double value)
{
    // Thousandths of a point are far below what any device shows. A value
    // no reader could take (not finite, or beyond any page) is written as 0
    // or at the bound, never as garbage.
    if (!std::isfinite(value)) return 0;
    return std::llround(std::clamp(value, -1e9, 1e9) * 1000.0);
}

Tokens &Tokens::num(double value)
{
    // The sign is taken from the scaled value, so -0.0004 comes out as 0 and not -0, and -0.5
    // keeps the sign that its whole part of 0 would lose.
    long long scaled = thousandths(value);
    if (scaled < 0) {
        m_out.append('-');
        scaled = -scaled;
    }
    char buffer[32];
    const long long whole = scaled / 1000;
    int fraction = int(scaled % 1000);
    char *end = std::to_chars(buffer, buffer + 20, whole).ptr; // 19 digits at most
    if (fraction) {
        *end++ = '.';
        // Trailing zeros go, leading ones stay: -12.05 gives fraction 50, cut to 5 with two
        // digits, and filling from the right writes 05.
        int digits = 3;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        for (int i = digits - 1; i >= 0; --i) {
            end[i] = char('0' + fraction % 10);
            fraction /= 10;
        }
        end += digits;
    }
    *end++ = ' ';
    m_out.append(buffer, end - buffer);
    return *this;
}

Tokens &Tokens::hex16(unsigned value)
{
    static const char hex[] = "0123456789ABCDEF";
    const char digits[4] = {hex[(value >> 12) & 15], hex[(value >> 8) & 15], hex[(value >> 4) & 15], hex[value & 15]};
    m_out.append(digits, 4);
    return *this;
}

Tokens &Tokens::name(QByteArrayView bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    m_out.append('/');
    for (const char c : bytes) {
        // The unsigned copy keeps bytes from 0x80 up from turning negative in the comparison and
        // the shift. The name A B comes out as /A#20B.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x21 || b > 0x7E || std::strchr("()<>[]{}/%#", c)) {
            const char escaped[3] = {'#', hex[b >> 4], hex[b & 15]};
            m_out.append(escaped, 3);
        } else {
            m_out.append(c);
        }
    }
    m_out.append(' ');
    return *this;
}

Tokens &Tokens::text(const QString &value)
{
    m_out.append("<FEFF");
    for (const QChar c : value) hex16(c.unicode());
    m_out.append("> ");
    return *this;
}

struct PdfFile::Deflater {
    z_stream zip{};
    bool ready = false;
    QByteArray output;

    Deflater() { ready = deflateInit(&zip, kLevel) == Z_OK; }
    ~Deflater()
    {
        if (ready) deflateEnd(&zip);
    }

    // The deflated data, or a null view when zlib failed.
    QByteArrayView deflate(QByteArrayView data)
    {
        if (!ready || deflateReset(&zip) != Z_OK) return {};
        const auto bound = qsizetype(deflateBound(&zip, uLong(data.size())));
        // The buffer only grows and serves the next stream too, so the view returned holds until
        // the next call.
        if (output.size() < bound) output.resize(bound);
        zip.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
        zip.avail_in = uInt(data.size());
        zip.next_out = reinterpret_cast<Bytef *>(output.data());
        zip.avail_out = uInt(output.size());
        if (::deflate(&zip, Z_FINISH) != Z_STREAM_END) return {};
        return QByteArrayView(output.constData(), qsizetype(zip.total_out));
    }

    static constexpr int kLevel = Z_DEFAULT_COMPRESSION;
};

// Offsets count from the first byte written here, not from the device's own position. The header
// takes 15 bytes, so the first object starts at 15.
PdfFile::PdfFile(QIODevice &out) : m_out(out), m_deflater(std::make_unique<Deflater>())
{
    // The second line's high bytes tell transfer programs the file is binary.
    write(versionLine(kBaseVersion) + "\n%\xE2\xE3\xCF\xD3\n");
}

PdfFile::~PdfFile()
{
    stopWorker();
}

void PdfFile::write(QByteArrayView bytes)
{
    if (!ok()) return;
    if (m_out.write(bytes.data(), bytes.size()) != bytes.size()) m_ok.store(false, std::memory_order_release);
    m_offset += bytes.size();
}

void PdfFile::begin(int id, int count)
{
    if (id < 1 || id > count) {
        m_ok = false;
        return;
    }
    // The count comes with the task because the caller may meanwhile be raising m_count on its own
    // thread.
    if (m_offsets.size() < std::size_t(count)) m_offsets.resize(std::size_t(count), -1);
    m_offsets[std::size_t(id - 1)] = m_offset;
    QByteArray head;
    Tokens(head).integer(id).raw("0 obj\n");
    write(head);
}

void PdfFile::writeObject(int id, QByteArrayView body)
{
    give({id, m_count, false, {}, body.toByteArray()});
}

void PdfFile::writeStream(int id, QByteArrayView dictionary, QByteArrayView data)
{
    give({id, m_count, true, dictionary.toByteArray(), data.toByteArray()});
}

void PdfFile::writeNow(const Task &task)
{
    if (!task.stream) {
        begin(task.id, task.count);
        write(task.data);
        write("\nendobj\n");
        return;
    }
    // Deflating comes before begin(): /Length needs the size, and a failure then leaves no
    // half-written object.
    const QByteArrayView deflated = m_deflater->deflate(task.data);
    if (deflated.isNull()) {
        m_ok = false;
        return;
    }
    begin(task.id, task.count);
    QByteArray head("<< ");
    Tokens(head).raw(task.dictionary).raw("/Filter /FlateDecode /Length ").integer(deflated.size()).raw(">>\nstream\n");
    write(head);
    write(deflated);
    write("\nendstream\nendobj\n");
}

// Pages wait for the writer a few at a time at most, so that memory stays flat
// however far generation runs ahead.
constexpr std::size_t kTasksWaiting = 8;

void PdfFile::give(Task &&task)
{
    if (!m_worker.joinable()) {
        writeNow(task);
        return;
    }
    std::unique_lock lock(m_lock);
    // Blocks the caller while the queue is full, until work() takes a task. Caller, worker and
    // drain() wait for different things on one condition, hence notify_all throughout.
    m_changed.wait(lock, [this] { return m_tasks.size() < kTasksWaiting; });
    m_tasks.push_back(std::move(task));
    m_changed.notify_all();
}

void PdfFile::work()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
        if (m_tasks.empty()) return; // stopped, nothing left
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        // Set before the lock is let go, or drain() could see an empty queue and return while this
        // task is still being written.
        m_writing = true;
        const bool givenUp = m_stop; // a file given up is not written further
        m_changed.notify_all();
        lock.unlock();
        if (!givenUp) writeNow(task);
        lock.lock();
        m_writing = false;
        m_changed.notify_all();
    }
}

void PdfFile::writeInBackground()
{
    if (m_worker.joinable()) return;
    // Left true by an earlier stopWorker(), it would make the new thread return at once.
    m_stop = false;
    m_worker = std::thread([this] { work(); });
}

void PdfFile::drain()
{
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_tasks.empty() && !m_writing; });
}

void PdfFile::stopWorker()
{
    if (!m_worker.joinable()) return;
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
        // Throws away what still waits, which is why finish() calls drain() first. A task already
        // being written is completed before join() returns.
        m_tasks.clear();
    }
    m_changed.notify_all();
    m_worker.join();
}

void PdfFile::finish(int catalog, int info)
{
    drain();
    stopWorker();
    // Objects reserved after the last one written get their -1 here. A single -1 fails the file in
    // the loop below, and the table is then not written.
    m_offsets.resize(std::size_t(m_count), -1);
    const qint64 xref = m_offset;
    QByteArray table;
    table.reserve(40 + 20 * qsizetype(m_offsets.size()));
    table.append("xref\n0 " + QByteArray::number(m_count + 1) + "\n0000000000 65535 f \n");
    for (const qint64 offset : m_offsets) {
        if (offset < 0) m_ok = false;
        // Fixed width entries: ten digits of offset, generation, in use.
        char line[20] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0',
                         ' ', '0', '0', '0', '0', '0', ' ', 'n', ' ', '\n'};
        // Digits fill from the right over the zeros: offset 1234 gives 0000001234.
        for (qint64 v = offset < 0 ? 0 : offset, i = 9; v > 0 && i >= 0; v /= 10, --i) line[i] = char('0' + v % 10);
        table.append(line, 20);
    }
    Tokens(table)
        .raw("trailer\n<< /Size ")
        .integer(m_count + 1)
        .raw("/Root ")
        .ref(catalog)
        .raw("/Info ")
        .ref(info)
        .raw(">>\nstartxref\n")
        .raw(QByteArray::number(xref))
        .raw("\n%%EOF\n");
    write(table);
}

} // namespace korva::reporting::pdf
