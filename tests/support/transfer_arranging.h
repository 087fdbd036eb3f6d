#pragma once

#include "services/downloads/download_service.h"

// Puts a transfer in a state no run would stop in, for a page to show: the one way in besides
// the manager's own scheduler.
struct DownloadServiceTestAccess {
    static void arrange(DownloadService &service, const QString &id, TransferState state, double progress,
                        std::optional<QString> error = std::nullopt)
    {
        const std::optional<TransferHandle> t = service.find(id);
        if (!t)
            return;
        Transfer &record = t->write();
        record.state = state;
        record.progress = progress;
        record.error = std::move(error);
        emit service.changed();
    }

    // An attempt on transfer `id` that no pause or cancel stops, as a pipeline would be given.
    static TransferAttempt attempt(DownloadService &service, const QString &id)
    {
        return TransferAttempt(service, *service.find(id), nullptr);
    }

    // Whether an attempt runs the transfer, and whether it is putting its file in place.
    static bool running(const DownloadService &service, const QString &id)
    {
        const auto t = service.find(id);
        return t && t->run().token;
    }
    static bool finishing(const DownloadService &service, const QString &id)
    {
        const auto t = service.find(id);
        return t && t->run().finishing;
    }
    static bool tagging(const DownloadService &service, const QString &id)
    {
        const auto t = service.find(id);
        return t && t->run().tagging;
    }
};

// A transfer followed by its id: each read is the manager's latest snapshot.
struct FollowedTransfer {
    DownloadService *service;
    QString id;

    FollowedTransfer(DownloadService &downloads, const Transfer::Ptr &t) : service(&downloads), id(t ? t->id : QString()) {}

    Transfer::Ptr now() const
    {
        for (const Transfer::Ptr &t : service->tasks())
            if (t->id == id)
                return t;
        return {};
    }
    Transfer::Ptr operator->() const { return now(); }
    explicit operator bool() const { return bool(now()); }
    bool running() const { return DownloadServiceTestAccess::running(*service, id); }
    bool finishing() const { return DownloadServiceTestAccess::finishing(*service, id); }
    bool tagging() const { return DownloadServiceTestAccess::tagging(*service, id); }
};
