#include <mqtt_engine/sim/broker_stream.hpp>

#include <mqtt_engine/sim/broker_connection.hpp>
#include <mqtt_engine/sim/broker_turn.hpp>
#include <mqtt_engine/sim/on_demand.hpp>

#include <asio/post.hpp>
#include <asio/ssl.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace mqtt_engine::sim::broker {
namespace {

using namespace std::chrono_literals;
using TlsSocket = asio::ssl::stream<ClientSocket>;

constexpr auto first_packet_wait = 10s;  // also the limit of the TLS handshake
constexpr auto tls_close_wait = 500ms;   // for the peer's answer to our closing alert
// What one receive reads into, on the stack: an idle plain connection waits for readiness with no
// buffer of its own (at the price of an epoll_ctl for every wait).
constexpr std::size_t read_chunk = 16384;
// What one connection reads in a turn of the runtime before the others are served: a client that
// keeps its socket full (one publisher's flood) takes its next share after every other ready
// connection had its turn, instead of holding the runtime until it pauses. What it has not read yet
// waits in the socket, so the kernel holds the client back as the broker falls behind.
// The two shares are what a turn may hold the others for: with a flood of 16 KB messages beside a
// client's round trips, a read share of 16 KiB against 32 KiB cuts that client's median round trip
// from 0.10-0.13 to 0.08-0.11 ms and its worst from 0.5-1.1 to 0.2-0.3 ms, and still carries more
// of the flood than mosquitto does, as a turn copies little of what it reads
// (bench/mqtt_broker_bench.cpp, Flood).
constexpr std::size_t read_budget = read_chunk;
// What one connection writes in a turn: a subscriber with megabytes queued (a flood's) hands the
// socket a share at a time, each behind the handlers ready by then.
constexpr std::size_t write_budget = 128 * 1024;
constexpr unsigned publish_type = 3;  // the packet type in a fixed header's high nibble

// A packet that has begun to arrive and is not complete, with what it is charged in the broker's
// incomplete bytes.
struct Incoming {
    std::vector<std::uint8_t> bytes;
    std::size_t charged = 0;
    bool empty() const { return bytes.capacity() == 0 && charged == 0; }
};

// What is sent and not yet written: packets queued behind the write under way and that write, with
// the PUBLISH packets among them and what they are charged in the broker's outgoing bytes. Only with
// the broker's mutex.
struct Outbox {
    std::vector<std::uint8_t> pending;
    std::vector<std::uint8_t> writing;
    std::size_t charged = 0;
    std::uint32_t pending_messages = 0;
    std::uint32_t writing_messages = 0;
    bool empty() const { return pending.capacity() == 0 && writing.capacity() == 0 && charged == 0; }
};

template <class Stream>
class Wire final : public TurnWriter {
    static constexpr bool tls = std::is_same_v<Stream, TlsSocket>;

public:
    Wire(std::shared_ptr<BrokerCore> core, ClientSocket socket, std::shared_ptr<asio::ssl::context> context)
        requires tls
        : connection_(std::move(core)), context_(std::move(context)), stream_(std::move(socket), *context_) {
        connection_.core().live.add(*this);
    }
    Wire(std::shared_ptr<BrokerCore> core, ClientSocket socket)
        requires(!tls)
        : connection_(std::move(core)), stream_(std::move(socket)) {
        connection_.core().live.add(*this);
    }
    ~Wire() override {
        BrokerCore& core = connection_.core();
        core.live.remove(*this);
        if (const Incoming* in = incoming_.find()) core.incomplete_bytes -= in->charged;
        std::lock_guard lock(core.mutex);
        if (const Outbox* out = outbox_.find()) core.state.outgoing_bytes -= out->charged;
        --core.state.connections;
    }
    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;

    void start() {
        deadline = connection_.core().now() + first_packet_wait;
        if constexpr (tls) {
            stream_.async_handshake(asio::ssl::stream_base::server, [self = me()](std::error_code ec) {
                if (self->ending_) return;
                if (ec) return self->abandon();
                self->handshaken_ = true;
                self->read_next();
            });
        } else {
            std::error_code ignored;
            stream_.non_blocking(true, ignored);
            read_next();
        }
    }

    void send(std::span<const std::uint8_t> bytes) override {
        if (closed_) return;
        Outbox& out = outbox_.get();
        out.pending.insert(out.pending.end(), bytes.begin(), bytes.end());
        if (!bytes.empty() && (bytes[0] >> 4) == publish_type) ++out.pending_messages;
        count_unsent();
        if (flush_due_ || write_in_flight_) return;
        // The write starts once the turn under way is done, or outside a turn once the handler
        // running now is, so that everything routed to this client meanwhile (many publishers'
        // messages, say) leaves in one write.
        flush_due_ = true;
        if (Turn::defer(me())) return;
        asio::post(stream_.get_executor(), [self = me()] { self->flush(); });
    }

    bool can_take(std::size_t bytes) const override {
        const SimConfig& config = connection_.core().config;
        const Outbox* out = outbox_.find();
        if (!out) return config.max_queued_messages > 0;
        const std::size_t unsent = out->pending.size() + out->writing.size();
        return out->pending_messages + out->writing_messages < config.max_queued_messages &&
               (unsent == 0 || unsent + bytes <= config.max_queued_bytes);
    }

    void kick() override {
        asio::post(stream_.get_executor(), [self = me()] {
            self->connection_.disarm_will();
            self->end();
        });
    }

    void stop() override {
        end();
        close_now();
    }

    void expire() override {
        if (shutting_down_) return close_now();
        if (!handshaken_) return abandon();
        end();
    }

    // Nothing queued will reach the client any more: the will goes out and the stream closes now.
    void stall() override {
        end();
        close_now();
    }

    bool awaiting_connect() const override { return !ending_ && !connection_.accepted(); }

    // Before a CONNECT there is no will and nothing queued: the stream just closes.
    void give_way() override { abandon(); }

private:
    std::shared_ptr<Wire> me() { return std::static_pointer_cast<Wire>(shared_from_this()); }
    std::mutex& mutex() { return connection_.core().mutex; }

    void read_next() {
        if constexpr (tls) {
            if (!tls_in_) tls_in_ = std::make_unique<std::array<std::uint8_t, 4096>>();
            stream_.async_read_some(asio::buffer(*tls_in_), [self = me()](std::error_code ec, std::size_t n) {
                if (self->tls_read_turn(ec, n)) self->read_next();
            });
        } else {
            stream_.async_wait(asio::socket_base::wait_read, [self = me()](std::error_code ec) { self->on_readable(ec); });
        }
    }

    // Reads what arrived into a chunk on the stack until the socket has no more or the turn's
    // budget is spent, so that only a packet left incomplete costs heap. A short read is all there
    // was. With the budget spent the rest is read in a turn posted behind the handlers ready now:
    // waiting for readiness again would not do, as no new data may come to signal it.
    void on_readable(std::error_code ec) {
        if (read_turn(ec)) read_next();
    }

    // The turn of `on_readable`: true when the socket has no more for now. It ends, and what it
    // queued is written, before the next wait is armed: the wait then takes the memory asio's
    // handler cache holds of the last wait, not the larger one of a write, and an idle client keeps
    // 80 heap bytes less (bench/mqtt_broker_bench.cpp, IdleClientMemory).
    bool read_turn(std::error_code ec) {
        const Turn turn;
        if (ending_) return false;
        if (ec) {
            end();
            return false;
        }
        std::array<std::uint8_t, read_chunk> chunk;
        for (std::size_t spent = 0;;) {
            std::error_code read_ec;
            const std::size_t n = stream_.read_some(asio::buffer(chunk), read_ec);
            if (read_ec == asio::error::would_block || read_ec == asio::error::try_again) return true;
            if (n > 0 && !take(std::span(chunk.data(), n))) return false;
            if (read_ec) {
                end();
                return false;
            }
            if (n < chunk.size()) return true;
            spent += n;
            if (spent >= read_budget) {
                asio::post(stream_.get_executor(), [self = me()] { self->on_readable({}); });
                return false;
            }
        }
    }

    // The turn of a TLS read of `n` bytes, as `read_turn`: true when the next read is due.
    bool tls_read_turn(std::error_code ec, std::size_t n) {
        const Turn turn;
        if (ending_) return false;
        if (n > 0 && !take(std::span(tls_in_->data(), n))) return false;
        if (ec) {
            end();
            return false;
        }
        return true;
    }

    // Handles every whole packet of the received bytes and keeps the rest; false once the
    // connection ended. A packet begun earlier takes only what it lacks of them (all of them while
    // its length is not known yet), so that the rest is handled where it arrived and only its own
    // incomplete end is copied: a flood of large packets that straddle the reads costs no copy of
    // every read into the held part.
    bool take(std::span<const std::uint8_t> arrived) {
        bool whole = false;
        Incoming* held = incoming_.find();
        if (held && !held->bytes.empty()) {
            const std::size_t lacking = frame_lacking(held->bytes);
            const std::size_t taken = lacking == 0 ? arrived.size() : std::min(lacking, arrived.size());
            held->bytes.insert(held->bytes.end(), arrived.begin(), arrived.begin() + static_cast<std::ptrdiff_t>(taken));
            arrived = arrived.subspan(taken);
            const std::optional<std::size_t> used = handle_packets(held->bytes, whole);
            if (!used) return false;
            held->bytes.erase(held->bytes.begin(), held->bytes.begin() + static_cast<std::ptrdiff_t>(*used));
        }
        // Bytes are left over only once the held part is done with: what it did not take came after it.
        if (!arrived.empty()) {
            const std::optional<std::size_t> used = handle_packets(arrived, whole);
            if (!used) return false;
            if (*used < arrived.size())
                incoming_.get().bytes.assign(arrived.begin() + static_cast<std::ptrdiff_t>(*used), arrived.end());
        }
        if (!hold_incomplete()) {
            end();
            return false;
        }
        // Only a whole packet counts as hearing from the client: one that trickles in a byte at a
        // time is still silent.
        if (whole && connection_.accepted()) {
            const std::uint16_t keep_alive = connection_.keep_alive();
            deadline = keep_alive > 0 ? connection_.core().now() + std::chrono::milliseconds(keep_alive * 1500)
                                      : Clock::time_point::max();
        }
        return true;
    }

    // Handles every whole packet at the front of `bytes`: the bytes they took, none once the
    // connection ended. `whole` is set when there was one.
    std::optional<std::size_t> handle_packets(std::span<const std::uint8_t> bytes, bool& whole) {
        std::size_t used = 0;
        for (;;) {
            const FrameTake frame = take_frame(bytes.subspan(used));
            if (frame.kind == FrameTake::Failure) {
                end();
                return std::nullopt;
            }
            if (frame.kind == FrameTake::Incomplete) return used;
            if (!on_packet(bytes.subspan(used, frame.length))) return std::nullopt;
            used += frame.length;
            whole = true;
        }
    }

    // Charges what the incomplete packet's buffer holds to the broker's total; false when that would
    // pass the bound. Holding the bytes back instead would let clients that never finish their
    // packets stall every other client's large packet for good.
    // An idle client keeps no buffer: the part goes once the packet is complete.
    bool hold_incomplete() {
        Incoming* in = incoming_.find();
        if (!in) return true;
        if (in->bytes.empty()) std::vector<std::uint8_t>().swap(in->bytes);
        BrokerCore& core = connection_.core();
        const std::size_t held = in->bytes.capacity();
        if (held <= in->charged) {
            core.incomplete_bytes -= in->charged - held;
            in->charged = held;
            incoming_.release_if_empty();
            return true;
        }
        const std::size_t more = held - in->charged;
        if (core.incomplete_bytes.fetch_add(more) + more > core.config.max_incomplete_bytes) {
            core.incomplete_bytes -= more;
            return false;
        }
        in->charged = held;
        return true;
    }

    // Keeps the broker's total of unsent bytes in step (with the broker's mutex).
    void count_unsent() {
        Outbox* out = outbox_.find();
        if (!out) return;
        const std::size_t unsent = out->pending.size() + out->writing.size();
        auto& total = connection_.core().state.outgoing_bytes;
        total = total - out->charged + unsent;
        out->charged = unsent;
    }

    // The write chain starts: what is queued must have drained within the limit, however much more
    // is queued behind it meanwhile. A client that cannot keep up for that long is closed.
    void watch_write() {
        const auto& core = connection_.core();
        drain_deadline = core.now() + std::chrono::milliseconds(core.config.drain_timeout_ms);
    }

    bool on_packet(std::span<const std::uint8_t> packet) {
        if (!connection_.accepted()) {
            if (connection_.open(packet, *this)) return true;
            end();
            return false;
        }
        const Connection::Step step = connection_.on_frame(packet);
        if (step == Connection::Step::Continue) return true;
        if (step == Connection::Step::EndWithoutWill) connection_.disarm_will();
        end();
        return false;
    }

    void flush() override {
        Outbox* out = nullptr;
        {
            std::lock_guard lock(mutex());
            flush_due_ = false;
            out = outbox_.find();
            if (write_in_flight_ || closed_ || !out || out->pending.empty()) return;
            out->writing.swap(out->pending);
            out->writing_messages = std::exchange(out->pending_messages, 0);
            write_in_flight_ = true;
        }
        watch_write();
        write_next(*out);
    }

    // The outbox is not given back while a write is under way.
    void write_next(const Outbox& out) {
        const auto share = [](std::error_code ec, std::size_t) -> std::size_t { return ec ? 0 : write_budget; };
        asio::async_write(stream_, asio::buffer(out.writing), share,
                          [self = me()](std::error_code ec, std::size_t) { self->on_written(ec); });
    }

    void on_written(std::error_code ec) {
        const Turn turn;
        Outbox* more = nullptr;
        {
            std::lock_guard lock(mutex());
            Outbox& out = *outbox_.find();
            out.writing.clear();
            out.writing_messages = 0;
            if (!ec && !closed_ && !out.pending.empty()) {
                out.writing.swap(out.pending);
                out.writing_messages = std::exchange(out.pending_messages, 0);
                more = &out;
            } else {
                // An idle client keeps no buffer.
                write_in_flight_ = false;
                std::vector<std::uint8_t>().swap(out.pending);
                std::vector<std::uint8_t>().swap(out.writing);
                out.pending_messages = 0;
            }
            count_unsent();
            outbox_.release_if_empty();
        }
        if (!more) drain_deadline = Clock::time_point::max();
        // Room again: QoS 1 and 2 copies waiting for it go out.
        if (!ec && !ending_) connection_.resume_queue();
        if (more) return write_next(*more);
        if (ec) {
            end();
            close_now();
            return;
        }
        if (ending_) close_stream();
    }

    // The end of the conversation: the session lets go, the will goes out; the stream closes once
    // what was queued is written.
    void end() {
        if (ending_) return;
        ending_ = true;
        deadline = Clock::time_point::max();
        if (Incoming* in = incoming_.find()) in->bytes.clear();
        hold_incomplete();
        connection_.finish(stream_.get_executor());
        bool drained = false;
        {
            std::lock_guard lock(mutex());
            const Outbox* out = outbox_.find();
            drained = !write_in_flight_ && (!out || out->pending.empty());
        }
        if (drained) close_stream();
    }

    // A TLS handshake that failed or took too long: nothing to say to the peer.
    void abandon() {
        ending_ = true;
        close_now();
    }

    // Ends the sending direction (for TLS with its closing alert), then closes.
    void close_stream() {
        if constexpr (tls) {
            if (closed_ || shutting_down_) return;
            shutting_down_ = true;
            deadline = connection_.core().now() + tls_close_wait;
            stream_.async_shutdown([self = me()](std::error_code) { self->close_now(); });
        } else {
            std::error_code ignored;
            stream_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
            close_now();
        }
    }

    void close_now() {
        {
            std::lock_guard lock(mutex());
            if (closed_) return;
            closed_ = true;
        }
        std::error_code ignored;
        deadline = Clock::time_point::max();
        drain_deadline = Clock::time_point::max();
        if constexpr (tls) {
            stream_.lowest_layer().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
            stream_.lowest_layer().close(ignored);
        } else {
            stream_.close(ignored);
        }
    }

    Connection connection_;
    [[no_unique_address]] std::conditional_t<tls, std::shared_ptr<asio::ssl::context>, std::monostate> context_;
    Stream stream_;
    OnDemand<Incoming> incoming_;
    OnDemand<Outbox> outbox_;  // with the broker's mutex
    [[no_unique_address]] std::conditional_t<tls, std::unique_ptr<std::array<std::uint8_t, 4096>>, std::monostate> tls_in_;
    bool flush_due_ = false;        // a flush is posted or due at the turn's end; with the broker's mutex
    bool write_in_flight_ = false;  // with the broker's mutex
    bool closed_ = false;           // with the broker's mutex
    bool handshaken_ = !tls;
    bool ending_ = false;
    bool shutting_down_ = false;
};

}  // namespace

void serve_plain(std::shared_ptr<BrokerCore> core, ClientSocket socket) {
    std::make_shared<Wire<ClientSocket>>(std::move(core), std::move(socket))->start();
}

void serve_tls(std::shared_ptr<BrokerCore> core, ClientSocket socket, std::shared_ptr<asio::ssl::context> context) {
    std::make_shared<Wire<TlsSocket>>(std::move(core), std::move(socket), std::move(context))->start();
}

}  // namespace mqtt_engine::sim::broker
