// SPDX-License-Identifier: GPL-3.0-or-later
#include "Exchange.h"

#include <algorithm>
#include <exception>

namespace qx {

// Makes at least one attempt, even when policy.attempts is 0 or negative.
ExchangeResult retry(Clock &clock, const RetryPolicy &policy, const std::function<ExchangeResult()> &attempt,
                     const std::function<void(const ExchangeResult &, int attempt)> &afterFailure)
{
    ExchangeResult result;
    const int attempts = std::max(policy.attempts, 1);
    for (int i = 0; i < attempts; ++i) {
        // The pause before each attempt grows linearly and also applies before the first attempt.
        // For example, pauseBeforeMs 50 and pauseGrowthMs 20 give waits of 50, 70 and 90 ms before
        // attempts 0, 1 and 2.
        const int before = policy.pauseBeforeMs + i * policy.pauseGrowthMs;
        if (before > 0)
            clock.pumpWait(before);
        result = attempt();
        // A success skips the after-failure pause and the callback.
        if (result.ok())
            break;
        // These also run after the last failed attempt, just before its result is returned.
        if (policy.pauseAfterFailureMs > 0)
            clock.pumpWait(policy.pauseAfterFailureMs);
        if (afterFailure)
            afterFailure(result, i);
    }
    return result;
}

namespace {

// One attempt of a row, step by step. A step returns false when the attempt ends with it;
// with OnFailure::GoOn only a failed read ends it early.
class Attempt {
public:
    Attempt(DeviceAccess &device, Clock &clock, CommandBuffer &buffer, const ExchangeSpec &spec,
            std::span<std::uint8_t> reply, const ExchangeHooks &hooks)
        : m_device(device), m_clock(clock), m_buffer(buffer), m_spec(spec), m_reply(reply), m_hooks(hooks)
    {
    }

    ExchangeResult run()
    {
        // Each step runs only if the one before returned true. Under GoOn a failing step still
        // returns true, so the chain continues. The reply is read only when replyLength is
        // positive.
        if ((!m_spec.open || open()) && command() && (!m_spec.dataBlock || dataBlock()) && m_spec.replyLength > 0)
            readReply();
        // Runs whatever happened above, including after a failed open.
        if (m_spec.close == CloseRule::Always)
            m_device.closeDevice();
        return m_result;
    }

private:
    // Records a failed step; true when the attempt ends with it.
    bool failed(ExchangeStep step, int code)
    {
        m_result = {step, code};
        // Every failure overwrites m_result, which is why under GoOn the last failing step's code
        // is the one that counts.
        return m_spec.onFailure != OnFailure::GoOn;
    }

    void pause(int ms)
    {
        if (ms > 0)
            m_clock.pumpWait(ms);
    }

    bool open()
    {
        if (m_device.openDevice(kMeterVendorId, kMeterProductId) != 0 && failed(ExchangeStep::Open, m_spec.codes.open))
            return false;
        pause(m_spec.pauseAfterOpenMs);
        if (m_device.setTimeouts(m_spec.readTimeoutMs, m_spec.writeTimeoutMs) != 0
            && failed(ExchangeStep::Timeouts, m_spec.codes.timeouts))
            return false;
        pause(m_spec.pauseAfterTimeoutsMs);
        return true;
    }

    bool command()
    {
        // Params index i sets byte i + 2. The compose hook runs after the spec's params, so it can
        // overwrite them.
        m_buffer.compose(m_spec.command);
        for (std::size_t i = 0; i < m_spec.params.size(); ++i) {
            if (m_spec.params[i])
                m_buffer.setParam(int(i) + 2, *m_spec.params[i]);
        }
        if (m_hooks.compose)
            m_hooks.compose(m_buffer);
        // An unchecked command failure is not recorded, but the device is still closed under
        // AfterFailedCommand. The result of completeWrite is never looked at.
        if (m_device.writeCommand(kCommandReportSize, m_buffer.data()) != 0) {
            if (m_spec.close == CloseRule::AfterFailedCommand)
                m_device.closeDevice();
            if (m_spec.commandChecked && failed(ExchangeStep::Command, m_spec.codes.command))
                return false;
        }
        if (m_spec.completeWrite)
            m_device.completeWrite();
        pause(m_spec.pauseAfterCommandMs);
        return true;
    }

    bool dataBlock()
    {
        // The data block is the first 32 bytes of the reply buffer. A smaller buffer fails this
        // step without calling the device, and under GoOn the pause still follows.
        if (m_reply.size() < std::size_t(kDataBlockSize)) {
            if (failed(ExchangeStep::Data, m_spec.codes.data))
                return false;
        } else {
            const auto block = m_reply.first<kDataBlockSize>();
            if (m_hooks.dataBlock)
                m_hooks.dataBlock(block);
            if (m_device.writeData(kDataBlockSize, block.data()) != 0 && failed(ExchangeStep::Data, m_spec.codes.data))
                return false;
            if (m_spec.completeWrite)
                m_device.completeWrite();
        }
        pause(m_spec.pauseAfterDataMs);
        return true;
    }

    // The reply and its checks, the attempt's last step.
    void readReply()
    {
        // Clearing covers the whole span and happens before the size check.
        if (m_spec.clearReply)
            std::fill(m_reply.begin(), m_reply.end(), std::uint8_t(0));
        // The length is checked against the buffer before any read, so the device never writes
        // past it.
        if (std::size_t(m_spec.replyLength) > m_reply.size()) {
            failed(ExchangeStep::Read, m_spec.codes.read);
            return;
        }
        const std::optional<int> rc = read();
        if (!rc)
            return;
        // A reply that did not arrive has nothing to check.
        if (*rc != 0) {
            failed(ExchangeStep::Read, m_spec.codes.read);
            return;
        }
        // Under Stop, a marks failure skips the echo check. Under GoOn, both checks run.
        if (m_spec.marks.active() && !holds(m_spec.marks) && failed(ExchangeStep::Marks, m_spec.codes.marks))
            return;
        if (m_spec.echo.active() && !holds(m_spec.echo))
            failed(ExchangeStep::Echo, m_spec.codes.echo);
    }

    // The device's result; none when the read raised an error the row catches.
    std::optional<int> read()
    {
        // With readError 0, an exception leaves run() and retry() uncaught.
        if (m_spec.codes.readError == 0)
            return m_device.readReply(m_spec.replyLength, m_reply.data());
        try {
            return m_device.readReply(m_spec.replyLength, m_reply.data());
        } catch (const std::exception &) {
            failed(ExchangeStep::Read, m_spec.codes.readError);
            return std::nullopt;
        }
    }

    bool holds(const ReplyCheck &check) const
    {
        const auto at = std::size_t(check.at);
        // Both bytes must lie inside replyLength, or the check fails. For example, at 5 with
        // replyLength 6 gives 6 < 6, which is false.
        return at + 1 < std::size_t(m_spec.replyLength) && m_reply[at] == check.first
               && m_reply[at + 1] == check.second;
    }

    DeviceAccess &m_device;
    Clock &m_clock;
    CommandBuffer &m_buffer;
    const ExchangeSpec &m_spec;
    std::span<std::uint8_t> m_reply;
    const ExchangeHooks &m_hooks;
    ExchangeResult m_result;
};

} // namespace

ExchangeResult Exchange::run(const ExchangeSpec &spec, std::span<std::uint8_t> reply, const Hooks &hooks)
{
    // A fresh Attempt per run starts with an ok result. The command buffer, however, is shared
    // across runs.
    return Attempt(m_device, m_clock, m_buffer, spec, reply, hooks).run();
}

ExchangeResult Exchange::run(const ExchangeSpec &spec, std::span<std::uint8_t> reply, const RetryPolicy &policy,
                             const Hooks &hooks)
{
    // Every attempt reuses the same buffer, reply span and hooks. No afterFailure callback is
    // passed.
    return retry(m_clock, policy, [&] { return run(spec, reply, hooks); });
}

} // namespace qx
