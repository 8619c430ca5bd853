// The form dialogs' look scenes: a site renamed onto a name taken, a new subscription with its
// fields filled, an add-items dialog refusing its third line, and the go-to dialog over three servers.
#pragma once

#include <opc_ui/dialogs/form_dialogs.hpp>
#include <opc_ui/subscriptions/dialog.hpp>

#include <memory>
#include <string>
#include <vector>

namespace opc_ui_look {

// One reset prepares the state of all four dialogs, so draw can show whichever kind is asked for.
// The dialogs are handed these members themselves rather than copies, so a scene that must begin
// from known contents needs a reset first.
struct FormDialogs {
    enum Kind { site, subscription, add_items, go_to };

    opc_ui::store::Store store;
    opc_ui::dialogs::SiteDialog site_dialog;
    opc_ui::subscriptions::SubscriptionForm subscription_form;
    opc_ui::subscriptions::AddItemsForm add_items_form;
    opc_ui::dialogs::GoToDialog go_to_dialog;
    // What the dialogs queue while drawn lands in these two lists. Nothing here carries it out;
    // reset empties them.
    std::vector<opc_ui::action::UiAction> actions;
    std::vector<halvex::PluginRequest> toasts;

    void reset() {
        // Both names are stored, so the refusal text below agrees with the store that the site
        // dialog is drawn with.
        store.sites = {"Packaging line 1", "Packaging line 2"};
        site_dialog = {"Packaging line 2", "Packaging line 1", false, "A site with that name exists."};
        subscription_form = opc_ui::subscriptions::subscription_form(opc_ui::subscriptions::FormMode::New, {}, "plc", "Line 3 PLC",
                                                            "Line 3 pumps", 500, -1);
        add_items_form = {};
        add_items_form.conn_id = "plc";
        add_items_form.subscription_name = "Line 3 pumps";
        // The comment line counts too: the faulty entry with its trailing semicolon is the third
        // line, as the error text says. That text is set by hand here, not produced by a parse, so
        // the two must be changed together.
        add_items_form.nodes = "ns=2;s=Intake.P101.Speed\n# the second pump\nns=2;s=Intake.P102.Sped;\n";
        add_items_form.sampling = "-1";
        add_items_form.error = "Line 3: \"ns=2;s=Intake.P102.Sped;\" is not a NodeId. Write it as ns=2;s=Tag, i=2258 or "
                               "nsu=urn:example:plant;s=Tag.";
        add_items_form.fresh = false;
        // The three choices share this one immutable table through their pointers.
        const auto table = std::make_shared<const std::vector<std::string>>(
            std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:plant"});
        go_to_dialog = {};
        go_to_dialog.choices = {{"mill", "Mill line", table}, {"plc", "Line 3 PLC", table}, {"dock", "Dock", table}};
        // Counted from zero, entry 1 of the choices is the PLC, the middle one of three.
        go_to_dialog.selected = 1;
        go_to_dialog.node = "ns=2;s=Intake.P101.Speed";
        go_to_dialog.first_frame = false;
        actions.clear();
        toasts.clear();
    }
    void draw(tessel_ui::Ui& ui, Kind kind) {
        tessel_ui::Context& ctx = ui.ctx();
        // The final else takes go_to, so a new kind needs its own branch before it.
        if (kind == site) opc_ui::dialogs::show_site_prompt(site_dialog, ctx, store, toasts);
        else if (kind == subscription) opc_ui::subscriptions::show_subscription_form(subscription_form, ctx, actions);
        else if (kind == add_items) opc_ui::subscriptions::show_add_items(add_items_form, ctx, actions, toasts);
        else opc_ui::dialogs::show_go_to_node(go_to_dialog, ctx, actions);
    }
};

}  // namespace opc_ui_look
