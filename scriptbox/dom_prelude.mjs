// The browser that page scripts see: window, document, elements, collections, timers and dialogs, built
// over the host's numbered nodes. Imported into every document's fresh engine (compiled ahead of time into
// the program); install() is called with the host and the global object and returns what the helper
// itself calls (fireLoad, deliverFetch, scrollToEnd). Nothing here reaches the network or the files:
// navigations are handed to the host and recorded, never performed; fetches are handed to the host, which
// asks the harvester for them.
export function install(host, global) {

    var NODE = Symbol("node");
    var HANDLERS = Symbol("handlers");
    var LISTENERS = Symbol("listeners");
    var STYLE = Symbol("style");
    var QUERY = Symbol("collection");
    var FunctionConstructor = Function;
    var slice = Array.prototype.slice;

    // Defined further down; declared here because the functions above them refer to them.
    var document, TextProto, ElementProto, formTraps, collectionTraps;

    var wrappers = [];
    var collections = new Map();
    var windowListeners = {};
    var documentListeners = {};

    function navigate(url) {
        host.navigate(url === undefined || url === null ? "" : String(url));
    }

    function isIndex(key) {
        return typeof key === "string" && /^(0|[1-9][0-9]{0,9})$/.test(key);
    }

    function idOf(node) {
        if (node === document) {
            return 0;
        }
        return node !== null && typeof node === "object" && typeof node[NODE] === "number" ? node[NODE] : -1;
    }

    function wrap(id) {
        if (typeof id !== "number" || id < 0) {
            return null;
        }
        if (id === 0) {
            return document;
        }
        var existing = wrappers[id];
        if (existing !== undefined) {
            return existing;
        }
        var kind = host.kind(id);
        var made;
        if (kind === 3) {
            made = Object.create(TextProto);
            made[NODE] = id;
        } else if (kind === 1) {
            made = Object.create(ElementProto);
            made[NODE] = id;
            if (host.tag(id) === "form") {
                made = new Proxy(made, formTraps);
            }
        } else {
            return null;
        }
        wrappers[id] = made;
        return made;
    }

    function wrapOrUndefined(id) {
        return id === undefined ? undefined : wrap(id);
    }

    // One element, or an array when several share the name, as old browsers answered.
    function pick(ids) {
        if (ids.length === 0) {
            return undefined;
        }
        if (ids.length === 1) {
            return wrap(ids[0]);
        }
        var list = [];
        for (var i = 0; i < ids.length; i++) {
            list.push(wrap(ids[i]));
        }
        return list;
    }

    function namedAmong(ids, name) {
        var matches = [];
        for (var i = 0; i < ids.length; i++) {
            if (host.attr(ids[i], "id") === name || host.attr(ids[i], "name") === name) {
                matches.push(ids[i]);
            }
        }
        return pick(matches);
    }

    function define(target, name, get, set) {
        Object.defineProperty(target, name, { get: get, set: set || function () {}, configurable: true });
    }

    function method(target, name, fn) {
        Object.defineProperty(target, name, { value: fn, writable: true, configurable: true });
    }

    // Live collections: the node numbers are fetched again whenever the document changed.
    function idsOf(query) {
        var version = host.version();
        if (query.version !== version) {
            query.ids = host.find(query.kind, query.root, query.argument);
            query.version = version;
        }
        return query.ids;
    }

    var CollectionProto = {};

    function collection(kind, root, argument) {
        var key = kind + "\u0000" + root + "\u0000" + (argument || "");
        var found = collections.get(key);
        if (found === undefined) {
            var target = Object.create(CollectionProto);
            target[QUERY] = { kind: kind, root: root, argument: argument || "", version: -1, ids: [] };
            found = new Proxy(target, collectionTraps);
            collections.set(key, found);
        }
        return found;
    }

    collectionTraps = {
        get: function (target, key, receiver) {
            if (typeof key === "string") {
                if (isIndex(key)) {
                    return wrapOrUndefined(idsOf(target[QUERY])[Number(key)]);
                }
                if (key === "length") {
                    return idsOf(target[QUERY]).length;
                }
                if (!(key in target)) {
                    return namedAmong(idsOf(target[QUERY]), key);
                }
            }
            return Reflect.get(target, key, receiver);
        },
        set: function (target, key, value, receiver) {
            var query = target[QUERY];
            if (query.kind === "options" && typeof key === "string") {
                if (key === "length") {
                    setOptionCount(query.root, Number(value));
                    return true;
                }
                if (isIndex(key)) {
                    setOption(query.root, Number(key), value);
                    return true;
                }
            }
            return Reflect.set(target, key, value, receiver);
        },
        has: function (target, key) {
            if (typeof key === "string") {
                if (isIndex(key)) {
                    return Number(key) < idsOf(target[QUERY]).length;
                }
                if (key === "length") {
                    return true;
                }
                if (!(key in target)) {
                    return namedAmong(idsOf(target[QUERY]), key) !== undefined;
                }
            }
            return key in target;
        },
    };

    method(CollectionProto, "item", function (index) {
        var found = isIndex(String(index)) ? this[String(index)] : this.namedItem(index);
        return found === undefined ? null : found;
    });
    method(CollectionProto, "namedItem", function (name) {
        var found = namedAmong(idsOf(this[QUERY]), String(name));
        return found === undefined ? null : found;
    });
    method(CollectionProto, "tags", function (name) {
        return collection("tag", this[QUERY].root, String(name).toLowerCase());
    });
    method(CollectionProto, "add", function (option, before) {
        var query = this[QUERY];
        var id = idOf(option);
        if (query.kind !== "options" || id < 0) {
            return;
        }
        var reference = typeof before === "number" ? idsOf(query)[before] : idOf(before);
        host.insertBefore(reference === undefined || reference < 0 ? query.root : host.parent(reference), id,
            reference === undefined || reference < 0 ? -1 : reference);
    });
    method(CollectionProto, "remove", function (index) {
        var query = this[QUERY];
        if (query.kind === "options") {
            setOption(query.root, Number(index), null);
        }
    });
    method(CollectionProto, Symbol.iterator, function () {
        var ids = idsOf(this[QUERY]);
        var items = [];
        for (var i = 0; i < ids.length; i++) {
            items.push(wrap(ids[i]));
        }
        return items[Symbol.iterator]();
    });

    function setOption(select, index, option) {
        var ids = host.find("options", select, "");
        if (option === null || option === undefined) {
            if (index >= 0 && index < ids.length) {
                host.remove(ids[index]);
            }
            return;
        }
        var id = idOf(option);
        if (id < 0) {
            return;
        }
        if (index < ids.length) {
            var old = ids[index];
            if (old !== id && host.insertBefore(host.parent(old), id, old)) {
                host.remove(old);
            }
        } else {
            host.insertBefore(select, id, -1);
        }
    }

    function setOptionCount(select, count) {
        var ids = host.find("options", select, "");
        if (!(count >= 0) || count > 100000) {
            return;
        }
        for (var i = ids.length - 1; i >= count; i--) {
            host.remove(ids[i]);
        }
        for (var j = ids.length; j < count; j++) {
            host.insertBefore(select, host.createElement("option"), -1);
        }
    }

    // Event handlers: a function set by a script, or the element's attribute compiled the way browsers
    // compile it, with the element, its form and the document in scope.
    function compileHandler(code) {
        try {
            return new FunctionConstructor("event",
                "with (document) { with (this.form || {}) { with (this) {\n" + code + "\n} } }");
        } catch (error) {
            return null;
        }
    }

    function handlerOf(element, name) {
        var own = element[HANDLERS];
        if (own !== undefined && Object.prototype.hasOwnProperty.call(own, name)) {
            return own[name];
        }
        var code = host.attr(idOf(element), name);
        return code === null ? null : compileHandler(code);
    }

    function listen(store, type, listener) {
        if (typeof listener === "function") {
            (store[type] || (store[type] = [])).push(listener);
        }
    }

    function unlisten(store, type, listener) {
        var list = store[type];
        var at = list ? list.indexOf(listener) : -1;
        if (at >= 0) {
            list.splice(at, 1);
        }
    }

    function eventType(name) {
        var type = String(name).toLowerCase();
        return type.indexOf("on") === 0 ? type.substring(2) : type;
    }

    // A bare call ("addEventListener(...)") reaches these functions without a receiver: it is the window's.
    function listenerStore(target) {
        if (target === global || target === undefined || target === null) {
            return windowListeners;
        }
        if (target === document) {
            return documentListeners;
        }
        return target[LISTENERS] || (target[LISTENERS] = {});
    }

    function addListenerMethods(target) {
        method(target, "addEventListener", function (type, listener) {
            listen(listenerStore(this), String(type).toLowerCase(), listener);
        });
        method(target, "removeEventListener", function (type, listener) {
            unlisten(listenerStore(this), String(type).toLowerCase(), listener);
        });
        method(target, "attachEvent", function (name, listener) {
            listen(listenerStore(this), eventType(name), listener);
            return true;
        });
        method(target, "detachEvent", function (name, listener) {
            unlisten(listenerStore(this), eventType(name), listener);
        });
    }

    // Every listener runs on its own: one that throws does not keep the others from running.
    function dispatch(store, type, thisValue) {
        var list = (store[type] || []).slice();
        for (var i = 0; i < list.length; i++) {
            try {
                list[i].call(thisValue, { type: type, target: thisValue, preventDefault: function () {} });
            } catch (error) {
                // the page's own error
            }
        }
    }

    function fire(element, name) {
        var handler = element[name];
        var result = typeof handler === "function" ? handler.call(element, null) : undefined;
        dispatch(listenerStore(element), name.substring(2), element);
        return result;
    }

    function requestSubmit(form) {
        if (form !== null && fire(form, "onsubmit") !== false) {
            host.submit(idOf(form));
        }
    }

    // Nodes.
    var NodeProto = {};
    define(NodeProto, "nodeType", function () {
        return host.kind(idOf(this));
    });
    define(NodeProto, "parentNode", function () {
        return wrap(host.parent(idOf(this)));
    });
    define(NodeProto, "parentElement", function () {
        var parent = host.parent(idOf(this));
        return parent > 0 ? wrap(parent) : null;
    });
    define(NodeProto, "firstChild", function () {
        return wrap(host.neighbour(idOf(this), 0));
    });
    define(NodeProto, "lastChild", function () {
        return wrap(host.lastChild(idOf(this)));
    });
    define(NodeProto, "nextSibling", function () {
        return wrap(host.neighbour(idOf(this), 1));
    });
    define(NodeProto, "previousSibling", function () {
        return wrap(host.neighbour(idOf(this), -1));
    });
    define(NodeProto, "childNodes", function () {
        return collection("nodes", idOf(this));
    });
    define(NodeProto, "children", function () {
        return collection("children", idOf(this));
    });
    define(NodeProto, "ownerDocument", function () {
        return document;
    });
    define(NodeProto, "textContent", function () {
        return host.textContent(idOf(this));
    }, function (text) {
        host.setText(idOf(this), String(text));
    });
    method(NodeProto, "hasChildNodes", function () {
        return host.neighbour(idOf(this), 0) >= 0;
    });
    method(NodeProto, "appendChild", function (child) {
        if (!host.insertBefore(idOf(this), idOf(child), -1)) {
            throw new Error("HierarchyRequestError");
        }
        return child;
    });
    method(NodeProto, "insertBefore", function (child, reference) {
        var before = reference === null || reference === undefined ? -1 : idOf(reference);
        if (!host.insertBefore(idOf(this), idOf(child), before)) {
            throw new Error("HierarchyRequestError");
        }
        return child;
    });
    method(NodeProto, "removeChild", function (child) {
        if (host.parent(idOf(child)) !== idOf(this)) {
            throw new Error("NotFoundError");
        }
        host.remove(idOf(child));
        return child;
    });
    method(NodeProto, "replaceChild", function (child, old) {
        if (host.parent(idOf(old)) !== idOf(this) || !host.insertBefore(idOf(this), idOf(child), idOf(old))) {
            throw new Error("NotFoundError");
        }
        host.remove(idOf(old));
        return old;
    });
    method(NodeProto, "contains", function (other) {
        for (var id = idOf(other); id >= 0; id = host.parent(id)) {
            if (id === idOf(this)) {
                return true;
            }
        }
        return false;
    });

    TextProto = Object.create(NodeProto);
    define(TextProto, "nodeName", function () {
        return "#text";
    });
    ["data", "nodeValue"].forEach(function (name) {
        define(TextProto, name, function () {
            return host.textContent(idOf(this));
        }, function (text) {
            host.setText(idOf(this), String(text));
        });
    });
    define(TextProto, "length", function () {
        return host.textContent(idOf(this)).length;
    });

    // Elements.
    ElementProto = Object.create(NodeProto);
    ["tagName", "nodeName"].forEach(function (name) {
        define(ElementProto, name, function () {
            return host.tag(idOf(this)).toUpperCase();
        });
    });

    [["id", "id"], ["name", "name"], ["className", "class"], ["title", "title"], ["href", "href"],
        ["src", "src"], ["action", "action"], ["method", "method"], ["target", "target"], ["alt", "alt"],
        ["lang", "lang"], ["dir", "dir"], ["rel", "rel"], ["htmlFor", "for"], ["useMap", "usemap"],
        ["coords", "coords"], ["shape", "shape"], ["lowsrc", "lowsrc"], ["background", "background"],
        ["enctype", "enctype"], ["encoding", "enctype"], ["accessKey", "accesskey"], ["defaultValue", "value"]
    ].forEach(function (pair) {
        define(ElementProto, pair[0], function () {
            var value = host.attr(idOf(this), pair[1]);
            return value === null ? "" : value;
        }, function (value) {
            host.setAttr(idOf(this), pair[1], String(value));
        });
    });

    [["checked", "checked"], ["defaultChecked", "checked"], ["disabled", "disabled"], ["multiple", "multiple"],
        ["readOnly", "readonly"], ["defaultSelected", "selected"]
    ].forEach(function (pair) {
        define(ElementProto, pair[0], function () {
            return host.attr(idOf(this), pair[1]) !== null;
        }, function (on) {
            if (on) {
                host.setAttr(idOf(this), pair[1], "");
            } else {
                host.removeAttr(idOf(this), pair[1]);
            }
        });
    });

    define(ElementProto, "type", function () {
        var id = idOf(this);
        var tag = host.tag(id);
        var given = host.attr(id, "type");
        if (tag === "select") {
            return host.attr(id, "multiple") === null ? "select-one" : "select-multiple";
        }
        if (tag === "textarea") {
            return "textarea";
        }
        if (tag === "input") {
            return given === null ? "text" : given.toLowerCase();
        }
        if (tag === "button") {
            return given === null ? "submit" : given.toLowerCase();
        }
        return given === null ? "" : given;
    }, function (value) {
        host.setAttr(idOf(this), "type", String(value));
    });
    define(ElementProto, "value", function () {
        return host.value(idOf(this));
    }, function (value) {
        host.setValue(idOf(this), value === null || value === undefined ? "" : String(value));
    });
    define(ElementProto, "selected", function () {
        var id = idOf(this);
        var select = host.parent(id);
        while (select > 0 && host.tag(select) !== "select") {
            select = host.parent(select);
        }
        if (select > 0) {
            return host.find("options", select, "")[host.selectedIndex(select)] === id;
        }
        return host.attr(id, "selected") !== null;
    }, function (on) {
        host.setSelected(idOf(this), !!on);
    });
    define(ElementProto, "selectedIndex", function () {
        return host.selectedIndex(idOf(this));
    }, function (index) {
        host.setSelectedIndex(idOf(this), Number(index));
    });
    define(ElementProto, "options", function () {
        return host.tag(idOf(this)) === "select" ? collection("options", idOf(this)) : undefined;
    });
    define(ElementProto, "elements", function () {
        return host.tag(idOf(this)) === "form" ? collection("controls", idOf(this)) : undefined;
    });
    define(ElementProto, "length", function () {
        var tag = host.tag(idOf(this));
        if (tag === "select") {
            return host.find("options", idOf(this), "").length;
        }
        if (tag === "form") {
            return host.find("controls", idOf(this), "").length;
        }
        return undefined;
    }, function (count) {
        if (host.tag(idOf(this)) === "select") {
            setOptionCount(idOf(this), Number(count));
        }
    });
    define(ElementProto, "form", function () {
        return wrap(host.formOf(idOf(this)));
    });
    define(ElementProto, "index", function () {
        var id = idOf(this);
        for (var select = host.parent(id); select > 0; select = host.parent(select)) {
            if (host.tag(select) === "select") {
                return host.find("options", select, "").indexOf(id);
            }
        }
        return 0;
    });
    define(ElementProto, "text", function () {
        var tag = host.tag(idOf(this));
        return tag === "script" ? host.textContent(idOf(this)) : host.text(idOf(this));
    }, function (text) {
        host.setText(idOf(this), String(text));
    });
    define(ElementProto, "innerText", function () {
        return host.text(idOf(this));
    }, function (text) {
        host.setText(idOf(this), String(text));
    });
    define(ElementProto, "innerHTML", function () {
        return host.html(idOf(this));
    }, function (markup) {
        host.setHtml(idOf(this), String(markup));
    });
    define(ElementProto, "all", function () {
        return collection("all", idOf(this));
    });
    define(ElementProto, "style", function () {
        return this[STYLE] || (this[STYLE] = {});
    });

    ["onclick", "onchange", "onsubmit", "onload", "onunload", "onerror", "onreset", "onselect", "onfocus", "onblur",
        "onmouseover", "onmouseout", "onmousedown", "onmouseup", "onmousemove", "ondblclick", "onkeydown", "onkeyup",
        "onkeypress"
    ].forEach(function (name) {
        define(ElementProto, name, function () {
            return handlerOf(this, name);
        }, function (handler) {
            (this[HANDLERS] || (this[HANDLERS] = {}))[name] = typeof handler === "function" ? handler : null;
        });
    });

    method(ElementProto, "getAttribute", function (name) {
        return host.attr(idOf(this), String(name));
    });
    method(ElementProto, "setAttribute", function (name, value) {
        host.setAttr(idOf(this), String(name), String(value));
    });
    method(ElementProto, "removeAttribute", function (name) {
        host.removeAttr(idOf(this), String(name));
    });
    method(ElementProto, "hasAttribute", function (name) {
        return host.attr(idOf(this), String(name)) !== null;
    });
    method(ElementProto, "getElementsByTagName", function (name) {
        return collection("tag", idOf(this), String(name).toLowerCase());
    });
    method(ElementProto, "click", function () {
        var id = idOf(this);
        var tag = host.tag(id);
        if (fire(this, "onclick") === false) {
            return;
        }
        var type = String(host.attr(id, "type") || "").toLowerCase();
        if (tag === "a" || tag === "area") {
            var href = host.attr(id, "href");
            if (href !== null) {
                navigate(href);
            }
        } else if ((tag === "input" && (type === "submit" || type === "image")) ||
                   (tag === "button" && type !== "button" && type !== "reset")) {
            requestSubmit(wrap(host.formOf(id)));
        }
    });
    method(ElementProto, "submit", function () {
        host.submit(idOf(this));
    });
    method(ElementProto, "item", function (index) {
        var options = host.find("options", idOf(this), "");
        return wrap(options[Number(index)]);
    });
    method(ElementProto, "add", function (option, before) {
        var options = collection("options", idOf(this));
        options.add(option, before);
    });
    // On a list, remove(index) takes out an option; on anything else remove() takes out the element.
    method(ElementProto, "remove", function (index) {
        if (host.tag(idOf(this)) === "select") {
            setOption(idOf(this), Number(index), null);
        } else {
            host.remove(idOf(this));
        }
    });
    ["reset", "focus", "blur", "select", "scrollIntoView"].forEach(function (name) {
        method(ElementProto, name, function () {});
    });
    addListenerMethods(ElementProto);

    // Forms also answer to their controls' names and positions.
    formTraps = {
        get: function (target, key, receiver) {
            if (typeof key === "string" && !(key in target)) {
                var found = collection("controls", target[NODE])[key];
                if (found !== undefined) {
                    return found;
                }
            }
            return Reflect.get(target, key, receiver);
        },
        has: function (target, key) {
            return key in target || (typeof key === "string" && key in collection("controls", target[NODE]));
        },
    };

    // The location of the document: it stands at about:blank, and every attempt to leave is recorded.
    var location = {};
    define(location, "href", function () {
        return "about:blank";
    }, navigate);
    [["protocol", "about:"], ["host", ""], ["hostname", ""], ["port", ""], ["pathname", "blank"], ["search", ""],
        ["hash", ""], ["origin", "null"]
    ].forEach(function (pair) {
        define(location, pair[0], function () {
            return pair[1];
        });
    });
    method(location, "assign", navigate);
    method(location, "replace", navigate);
    method(location, "reload", function () {});
    method(location, "toString", function () {
        return "about:blank";
    });

    // The document.
    var DocumentProto = Object.create(NodeProto);
    var documentTarget = Object.create(DocumentProto);
    documentTarget[NODE] = 0;
    document = new Proxy(documentTarget, {
        get: function (target, key, receiver) {
            if (typeof key === "string" && !(key in target)) {
                var found = pick(host.find("document", 0, key));
                if (found !== undefined) {
                    return found;
                }
            }
            return Reflect.get(target, key, receiver);
        },
        has: function (target, key) {
            return key in target || (typeof key === "string" && host.find("document", 0, key).length > 0);
        },
    });

    function firstTagged(name) {
        return wrap(host.find("tag", 0, name)[0]);
    }

    function written(args) {
        var text = "";
        for (var i = 0; i < args.length; i++) {
            text += String(args[i]);
        }
        return text;
    }

    define(DocumentProto, "nodeName", function () {
        return "#document";
    });
    [["all", "all", ""], ["forms", "tag", "form"], ["images", "tag", "img"], ["links", "links", ""],
        ["anchors", "anchors", ""], ["scripts", "tag", "script"], ["embeds", "tag", "embed"],
        ["applets", "tag", "applet"]
    ].forEach(function (entry) {
        define(DocumentProto, entry[0], function () {
            return collection(entry[1], 0, entry[2]);
        });
    });
    define(DocumentProto, "body", function () {
        return firstTagged("body");
    });
    define(DocumentProto, "head", function () {
        return firstTagged("head");
    });
    define(DocumentProto, "documentElement", function () {
        return firstTagged("html");
    });
    define(DocumentProto, "title", function () {
        var title = host.find("tag", 0, "title")[0];
        return title === undefined ? "" : host.text(title);
    }, function (text) {
        var title = host.find("tag", 0, "title")[0];
        if (title !== undefined) {
            host.setText(title, String(text));
        }
    });
    define(DocumentProto, "location", function () {
        return location;
    }, navigate);
    define(DocumentProto, "cookie", function () {
        return host.cookie();
    }, function (assignment) {
        host.setCookie(String(assignment));
    });
    [["URL", "about:blank"], ["referrer", ""], ["domain", ""], ["readyState", "complete"],
        ["compatMode", "BackCompat"], ["charset", "utf-8"], ["characterSet", "utf-8"]
    ].forEach(function (pair) {
        define(DocumentProto, pair[0], function () {
            return pair[1];
        });
    });
    define(DocumentProto, "lastModified", function () {
        return new Date().toLocaleString();
    });
    define(DocumentProto, "parentWindow", function () {
        return global;
    });
    define(DocumentProto, "defaultView", function () {
        return global;
    });
    method(DocumentProto, "write", function () {
        host.write(written(arguments));
    });
    method(DocumentProto, "writeln", function () {
        host.write(written(arguments) + "\n");
    });
    ["open", "close", "clear"].forEach(function (name) {
        method(DocumentProto, name, function () {
            return document;
        });
    });
    // Like the browser these pages were written for, an element is also found by its name.
    method(DocumentProto, "getElementById", function (id) {
        var found = host.find("id", 0, String(id))[0];
        if (found === undefined) {
            found = host.find("name", 0, String(id))[0];
        }
        return found === undefined ? null : wrap(found);
    });
    method(DocumentProto, "getElementsByName", function (name) {
        return collection("name", 0, String(name));
    });
    method(DocumentProto, "getElementsByTagName", function (name) {
        return collection("tag", 0, String(name).toLowerCase());
    });
    method(DocumentProto, "createElement", function (name) {
        var id = host.createElement(String(name));
        if (id < 0) {
            throw new Error("InvalidCharacterError");
        }
        return wrap(id);
    });
    method(DocumentProto, "createTextNode", function (text) {
        return wrap(host.createText(String(text)));
    });
    addListenerMethods(DocumentProto);

    // The window.
    function constant(name, value) {
        Object.defineProperty(global, name, { value: value, writable: true, configurable: true });
    }

    ["window", "self", "top", "parent", "frames"].forEach(function (name) {
        constant(name, global);
    });
    constant("document", document);
    Object.defineProperty(global, "location", { get: function () {
        return location;
    }, set: navigate, configurable: false });
    constant("navigator", {
        appName: "Microsoft Internet Explorer",
        appCodeName: "Mozilla",
        appVersion: "4.0 (compatible; MSIE 6.0; Windows NT 5.1)",
        userAgent: "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)",
        platform: "Win32",
        language: "en-us",
        userLanguage: "en-us",
        browserLanguage: "en-us",
        systemLanguage: "en-us",
        cookieEnabled: true,
        onLine: true,
        plugins: [],
        mimeTypes: [],
        javaEnabled: function () {
            return false;
        },
        taintEnabled: function () {
            return false;
        },
    });
    constant("screen", { width: 1024, height: 768, availWidth: 1024, availHeight: 738, colorDepth: 24,
        pixelDepth: 24 });
    constant("history", { length: 1, back: function () {}, forward: function () {}, go: function () {} });
    constant("console", { log: function () {}, info: function () {}, warn: function () {}, error: function () {},
        debug: function () {} });
    [["name", ""], ["status", ""], ["defaultStatus", ""], ["opener", null], ["closed", false], ["event", null],
        ["onload", null], ["innerWidth", 1024], ["innerHeight", 768], ["outerWidth", 1024], ["outerHeight", 768],
        ["screenLeft", 0], ["screenTop", 0]
    ].forEach(function (pair) {
        constant(pair[0], pair[1]);
    });

    // Dialogs show nothing and answer as a dismissed box would: OK, Cancel, no text.
    constant("alert", function () {});
    constant("confirm", function () {
        return false;
    });
    constant("prompt", function () {
        return null;
    });
    constant("open", function (url) {
        navigate(url);
        return null;
    });
    constant("navigate", navigate);
    ["close", "focus", "blur", "print", "stop", "moveTo", "moveBy", "resizeTo", "resizeBy"].forEach(function (name) {
        constant(name, function () {});
    });

    constant("setTimeout", function (callback, delay) {
        return host.addTimer(callback, Number(delay) || 0, false, slice.call(arguments, 2));
    });
    constant("setInterval", function (callback, delay) {
        return host.addTimer(callback, Number(delay) || 0, true, slice.call(arguments, 2));
    });
    ["clearTimeout", "clearInterval"].forEach(function (name) {
        constant(name, function (id) {
            host.clearTimer(Number(id) || 0);
        });
    });

    constant("Image", function Image() {
        return wrap(host.createElement("img"));
    });
    constant("Option", function Option(text, value, defaultSelected, selected) {
        var option = wrap(host.createElement("option"));
        if (text !== undefined) {
            host.setText(idOf(option), String(text));
        }
        if (value !== undefined) {
            host.setAttr(idOf(option), "value", String(value));
        }
        if (defaultSelected || selected) {
            host.setAttr(idOf(option), "selected", "");
        }
        return option;
    });
    addListenerMethods(global);

    // Named forms, pictures and lists, and every element with an id, are globals as old pages expect;
    // a name the page already uses stays the page's.
    host.setNameSink(function (names) {
        for (var i = 0; i < names.length; i++) {
            var name = String(names[i]);
            if (name in global) {
                continue;
            }
            Object.defineProperty(global, name, {
                configurable: true,
                get: (function (named) {
                    return function () {
                        return pick(host.find("global", 0, named));
                    };
                })(name),
                set: (function (named) {
                    return function (value) {
                        Object.defineProperty(global, named, { value: value, writable: true, configurable: true,
                            enumerable: true });
                    };
                })(name),
            });
        }
    });


    // Today's loading: fetch and XMLHttpRequest, observers, and a window that scrolls. A fetch is handed
    // to the host, which asks the harvester between scripts; its answer comes back through deliverFetch.
    // Only GET and HEAD leave the page, and the harvester may refuse any address: that is a network
    // error, as a browser reports a refused request.
    // Waiters by fetch number, which counts up from 0 within the allowance. An array, not a Map: this
    // engine's Map reads past its storage when an entry is deleted from a full table.
    var fetchWaiters = [];

    function askFetch(method, url, waiter) {
        var number = host.requestFetch(String(method), String(url));
        if (number < 0) {
            Promise.resolve().then(function () {
                waiter(null);
            });
            return;
        }
        fetchWaiters[number] = waiter;
    }

    function Headers(init) {
        this[QUERY] = {};
        if (init !== null && typeof init === "object") {
            for (var name in init) {
                this[QUERY][String(name).toLowerCase()] = String(init[name]);
            }
        }
    }
    method(Headers.prototype, "get", function (name) {
        var value = this[QUERY][String(name).toLowerCase()];
        return value === undefined ? null : value;
    });
    method(Headers.prototype, "has", function (name) {
        return this[QUERY][String(name).toLowerCase()] !== undefined;
    });
    method(Headers.prototype, "forEach", function (callback, thisValue) {
        for (var name in this[QUERY]) {
            callback.call(thisValue, this[QUERY][name], name, this);
        }
    });
    constant("Headers", Headers);

    function Response(answer, url) {
        this.status = answer.status;
        this.ok = answer.status >= 200 && answer.status <= 299;
        this.statusText = "";
        this.url = url;
        this.type = "basic";
        this.redirected = false;
        this.bodyUsed = false;
        this.headers = new Headers({ "content-type": answer.contentType });
        this[QUERY] = answer.body;
    }
    method(Response.prototype, "text", function () {
        this.bodyUsed = true;
        return Promise.resolve(this[QUERY]);
    });
    method(Response.prototype, "json", function () {
        this.bodyUsed = true;
        var body = this[QUERY];
        return new Promise(function (resolve) {
            resolve(JSON.parse(body));
        });
    });
    method(Response.prototype, "clone", function () {
        return new Response({ status: this.status, contentType: this.headers.get("content-type"),
            body: this[QUERY] }, this.url);
    });
    constant("Response", Response);

    constant("fetch", function (input, init) {
        var request = input !== null && typeof input === "object" && input.url !== undefined ? input : null;
        var url = String(request !== null ? request.url : input);
        var verb = init && init.method !== undefined ? init.method : request !== null && request.method ? request.method
            : "GET";
        return new Promise(function (resolve, reject) {
            askFetch(verb, url, function (answer) {
                if (answer === null || answer.status === 0) {
                    reject(new TypeError("Failed to fetch"));
                } else {
                    resolve(new Response(answer, url));
                }
            });
        });
    });

    function fireRequestEvent(request, type) {
        var handler = request["on" + type];
        if (typeof handler === "function") {
            try {
                handler.call(request, { type: type, target: request });
            } catch (error) {
                // the page's own error
            }
        }
        dispatch(listenerStore(request), type, request);
    }

    function finishRequest(request, answer) {
        if (request[HANDLERS] !== "sent") {
            return;
        }
        request[HANDLERS] = "done";
        if (answer === null || answer.status === 0) {
            request.readyState = 4;
            request.status = 0;
            fireRequestEvent(request, "readystatechange");
            fireRequestEvent(request, "error");
            fireRequestEvent(request, "loadend");
            return;
        }
        request.status = answer.status;
        request[QUERY] = answer.contentType;
        request.readyState = 2;
        fireRequestEvent(request, "readystatechange");
        request.readyState = 3;
        request.responseText = answer.body;
        fireRequestEvent(request, "readystatechange");
        request.readyState = 4;
        if (request.responseType === "json") {
            try {
                request.response = JSON.parse(answer.body);
            } catch (error) {
                request.response = null;
            }
        } else {
            request.response = answer.body;
        }
        fireRequestEvent(request, "readystatechange");
        fireRequestEvent(request, "load");
        fireRequestEvent(request, "loadend");
    }

    // Requests always complete later, between scripts, even when opened as synchronous.
    function XMLHttpRequest() {
        this.readyState = 0;
        this.status = 0;
        this.statusText = "";
        this.responseText = "";
        this.response = "";
        this.responseType = "";
        this.withCredentials = false;
        this.timeout = 0;
        ["onreadystatechange", "onload", "onerror", "onloadend", "onabort", "ontimeout", "onprogress"].forEach(
            function (name) {
                this[name] = null;
            }, this);
    }
    XMLHttpRequest.UNSENT = 0;
    XMLHttpRequest.OPENED = 1;
    XMLHttpRequest.HEADERS_RECEIVED = 2;
    XMLHttpRequest.LOADING = 3;
    XMLHttpRequest.DONE = 4;
    method(XMLHttpRequest.prototype, "open", function (verb, url) {
        this[NODE] = [String(verb), String(url)];
        this[HANDLERS] = "opened";
        this.readyState = 1;
        fireRequestEvent(this, "readystatechange");
    });
    method(XMLHttpRequest.prototype, "send", function () {
        var request = this;
        if (request[HANDLERS] !== "opened") {
            throw new Error("InvalidStateError");
        }
        request[HANDLERS] = "sent";
        askFetch(request[NODE][0], request[NODE][1], function (answer) {
            finishRequest(request, answer);
        });
    });
    method(XMLHttpRequest.prototype, "abort", function () {
        this[HANDLERS] = "aborted";
    });
    method(XMLHttpRequest.prototype, "getResponseHeader", function (name) {
        return String(name).toLowerCase() === "content-type" && this[QUERY] ? this[QUERY] : null;
    });
    method(XMLHttpRequest.prototype, "getAllResponseHeaders", function () {
        return this[QUERY] ? "content-type: " + this[QUERY] + "\r\n" : "";
    });
    ["setRequestHeader", "overrideMimeType"].forEach(function (name) {
        method(XMLHttpRequest.prototype, name, function () {});
    });
    addListenerMethods(XMLHttpRequest.prototype);
    constant("XMLHttpRequest", XMLHttpRequest);

    // The window is tall enough to show the whole document: every observed element intersects at once,
    // and every element's box lies within the view.
    var observers = [];

    function intersectionEntry(target) {
        var box = target.getBoundingClientRect();
        return { target: target, isIntersecting: true, intersectionRatio: 1, boundingClientRect: box,
            intersectionRect: box, rootBounds: { top: 0, left: 0, bottom: global.innerHeight,
                right: global.innerWidth, width: global.innerWidth, height: global.innerHeight },
            time: 0 };
    }

    function reportIntersections(observer, targets) {
        var queued = observer[QUERY];
        for (var i = 0; i < targets.length; i++) {
            if (queued.indexOf(targets[i]) < 0) {
                queued.push(targets[i]);
            }
        }
        if (observer[HANDLERS]) {
            return;
        }
        observer[HANDLERS] = true;
        host.addTimer(function () {
            observer[HANDLERS] = false;
            var entries = observer[QUERY].filter(function (target) {
                return observer[NODE].indexOf(target) >= 0;
            }).map(intersectionEntry);
            observer[QUERY] = [];
            if (entries.length > 0) {
                observer[STYLE].call(observer, entries, observer);
            }
        }, 0, false, []);
    }

    function IntersectionObserver(callback, options) {
        if (typeof callback !== "function") {
            throw new TypeError("IntersectionObserver needs a callback");
        }
        this[STYLE] = callback;
        this[NODE] = [];
        this[QUERY] = [];
        this[HANDLERS] = false;
        this.root = options && options.root ? options.root : null;
        this.rootMargin = options && options.rootMargin ? String(options.rootMargin) : "0px";
        this.thresholds = [0];
        observers.push(this);
    }
    method(IntersectionObserver.prototype, "observe", function (target) {
        if (idOf(target) < 0) {
            return;
        }
        if (this[NODE].indexOf(target) < 0) {
            this[NODE].push(target);
        }
        reportIntersections(this, [target]);
    });
    method(IntersectionObserver.prototype, "unobserve", function (target) {
        var at = this[NODE].indexOf(target);
        if (at >= 0) {
            this[NODE].splice(at, 1);
        }
    });
    method(IntersectionObserver.prototype, "disconnect", function () {
        this[NODE] = [];
    });
    method(IntersectionObserver.prototype, "takeRecords", function () {
        return [];
    });
    constant("IntersectionObserver", IntersectionObserver);
    constant("requestAnimationFrame", function (callback) {
        return host.addTimer(callback, 16, false, [0]);
    });
    constant("cancelAnimationFrame", function (id) {
        host.clearTimer(Number(id) || 0);
    });
    constant("queueMicrotask", function (callback) {
        Promise.resolve().then(callback);
    });

    // One line of 20 pixels per element below a first screen: the document grows as elements arrive, so
    // a page's "near the end" test is false before a scroll to the end and true after it.
    var lineHeight = 20;
    var scrollPosition = 0;

    function documentHeight() {
        return global.innerHeight + lineHeight * host.find("tag", 0, "*").length;
    }

    function scrollToY(y) {
        var top = Number(y);
        scrollPosition = Math.max(0, Math.min(isFinite(top) ? top : 0, documentHeight() - global.innerHeight));
    }

    ["scrollY", "pageYOffset"].forEach(function (name) {
        Object.defineProperty(global, name, { get: function () {
            return scrollPosition;
        }, set: function () {}, configurable: true });
    });
    ["scrollX", "pageXOffset"].forEach(function (name) {
        constant(name, 0);
    });
    ["scroll", "scrollTo"].forEach(function (name) {
        constant(name, function (x, y) {
            scrollToY(x !== null && typeof x === "object" ? x.top : y);
        });
    });
    constant("scrollBy", function (x, y) {
        scrollToY(scrollPosition + Number(x !== null && typeof x === "object" ? x.top : y));
    });

    function isPageBox(element) {
        var tag = host.tag(idOf(element));
        return tag === "html" || tag === "body";
    }

    ["offsetHeight", "scrollHeight"].forEach(function (name) {
        define(ElementProto, name, function () {
            return isPageBox(this) ? documentHeight() : lineHeight;
        });
    });
    define(ElementProto, "clientHeight", function () {
        return isPageBox(this) ? global.innerHeight : lineHeight;
    });
    ["offsetWidth", "clientWidth", "scrollWidth"].forEach(function (name) {
        define(ElementProto, name, function () {
            return global.innerWidth;
        });
    });
    ["offsetTop", "offsetLeft"].forEach(function (name) {
        define(ElementProto, name, function () {
            return 0;
        });
    });
    define(ElementProto, "scrollTop", function () {
        return isPageBox(this) ? scrollPosition : 0;
    }, function (value) {
        if (isPageBox(this)) {
            scrollToY(value);
        }
    });
    method(ElementProto, "getBoundingClientRect", function () {
        var height = isPageBox(this) ? documentHeight() : lineHeight;
        var top = isPageBox(this) ? -scrollPosition : 0;
        return { top: top, bottom: top + height, left: 0, right: global.innerWidth, width: global.innerWidth,
            height: height, x: 0, y: top };
    });

    // dataset and classList over the element's attributes.
    var datasetTraps = {
        get: function (target, key) {
            return typeof key === "string" ? (function (value) {
                return value === null ? undefined : value;
            })(host.attr(target[NODE], dataAttribute(key))) : undefined;
        },
        set: function (target, key, value) {
            host.setAttr(target[NODE], dataAttribute(String(key)), String(value));
            return true;
        },
        has: function (target, key) {
            return typeof key === "string" && host.attr(target[NODE], dataAttribute(key)) !== null;
        },
        deleteProperty: function (target, key) {
            host.removeAttr(target[NODE], dataAttribute(String(key)));
            return true;
        },
    };

    function dataAttribute(key) {
        return "data-" + key.replace(/[A-Z]/g, function (letter) {
            return "-" + letter.toLowerCase();
        });
    }

    define(ElementProto, "dataset", function () {
        var target = {};
        target[NODE] = idOf(this);
        return new Proxy(target, datasetTraps);
    });

    function classesOf(id) {
        return String(host.attr(id, "class") || "").split(/\s+/).filter(function (name) {
            return name.length > 0;
        });
    }

    define(ElementProto, "classList", function () {
        var id = idOf(this);
        function change(names, present) {
            var classes = classesOf(id);
            for (var i = 0; i < names.length; i++) {
                var at = classes.indexOf(String(names[i]));
                if (present && at < 0) {
                    classes.push(String(names[i]));
                } else if (!present && at >= 0) {
                    classes.splice(at, 1);
                }
            }
            host.setAttr(id, "class", classes.join(" "));
        }
        return {
            contains: function (name) {
                return classesOf(id).indexOf(String(name)) >= 0;
            },
            add: function () {
                change(arguments, true);
            },
            remove: function () {
                change(arguments, false);
            },
            toggle: function (name, force) {
                var present = force === undefined ? classesOf(id).indexOf(String(name)) < 0 : Boolean(force);
                change([name], present);
                return present;
            },
            get length() {
                return classesOf(id).length;
            },
        };
    });

    // Selectors: type, #id, .class and [attribute] tests joined into compounds, compounds joined by
    // descendant and child combinators, lists by commas. Anything else (pseudo-classes, sibling
    // combinators) matches nothing rather than too much.
    var selectorCache = new Map();

    function parseCompound(text) {
        var compound = { tag: null, tests: [] };
        var rest = text;
        var head = /^([a-zA-Z][\w-]*|\*)/.exec(rest);
        if (head !== null) {
            compound.tag = head[1] === "*" ? null : head[1].toLowerCase();
            rest = rest.substring(head[0].length);
        }
        while (rest.length > 0) {
            var part = /^#([\w-]+)/.exec(rest) || /^\.([\w-]+)/.exec(rest) ||
                /^\[\s*([\w:-]+)\s*(?:([~^$*|]?=)\s*("[^"]*"|'[^']*'|[^\]\s]*)\s*)?\]/.exec(rest);
            if (part === null) {
                return null;
            }
            var kind = rest.charAt(0);
            if (kind === "#") {
                compound.tests.push({ name: "id", op: "=", value: part[1] });
            } else if (kind === ".") {
                compound.tests.push({ name: "class", op: "~=", value: part[1] });
            } else {
                var value = part[3] === undefined ? null : part[3].replace(/^(["'])(.*)\1$/, "$2");
                compound.tests.push({ name: part[1].toLowerCase(), op: part[2] || null, value: value });
            }
            rest = rest.substring(part[0].length);
        }
        return compound;
    }

    function parseSelector(text) {
        var cached = selectorCache.get(text);
        if (cached !== undefined) {
            return cached;
        }
        var alternatives = [];
        var pieces = String(text).split(",");
        for (var i = 0; i < pieces.length && alternatives !== null; i++) {
            var words = pieces[i].replace(/\s*>\s*/g, " ").trim().split(/\s+/);
            var chain = [];
            for (var j = 0; j < words.length && chain !== null; j++) {
                var compound = words[j].length > 0 ? parseCompound(words[j]) : null;
                chain = compound === null ? null : chain.concat([compound]);
            }
            alternatives = chain === null ? null : alternatives.concat([chain]);
        }
        selectorCache.set(text, alternatives);
        return alternatives;
    }

    function passes(id, test) {
        var actual = host.attr(id, test.name);
        if (actual === null) {
            return false;
        }
        var value = test.value;
        switch (test.op) {
        case null:
            return true;
        case "=":
            return actual === value;
        case "~=":
            return actual.split(/\s+/).indexOf(value) >= 0;
        case "^=":
            return value !== "" && actual.indexOf(value) === 0;
        case "$=":
            return value !== "" && actual.slice(-value.length) === value;
        case "*=":
            return value !== "" && actual.indexOf(value) >= 0;
        default:
            return actual === value || actual.indexOf(value + "-") === 0;
        }
    }

    function matchesCompound(id, compound) {
        if (host.kind(id) !== 1 || (compound.tag !== null && host.tag(id) !== compound.tag)) {
            return false;
        }
        for (var i = 0; i < compound.tests.length; i++) {
            if (!passes(id, compound.tests[i])) {
                return false;
            }
        }
        return true;
    }

    function matchesChain(id, chain) {
        if (!matchesCompound(id, chain[chain.length - 1])) {
            return false;
        }
        var at = host.parent(id);
        for (var k = chain.length - 2; k >= 0; k--) {
            while (at > 0 && !matchesCompound(at, chain[k])) {
                at = host.parent(at);
            }
            if (at <= 0) {
                return false;
            }
            at = host.parent(at);
        }
        return true;
    }

    function selectAll(root, text) {
        var alternatives = parseSelector(String(text));
        if (alternatives === null) {
            throw new Error("SyntaxError: " + text);
        }
        return host.find("tag", root, "*").filter(function (id) {
            return alternatives.some(function (chain) {
                return matchesChain(id, chain);
            });
        }).map(wrap);
    }

    [DocumentProto, ElementProto].forEach(function (proto) {
        method(proto, "querySelectorAll", function (text) {
            return selectAll(idOf(this), text);
        });
        method(proto, "querySelector", function (text) {
            var found = selectAll(idOf(this), text);
            return found.length > 0 ? found[0] : null;
        });
    });
    method(ElementProto, "matches", function (text) {
        var alternatives = parseSelector(String(text));
        var id = idOf(this);
        return alternatives !== null && alternatives.some(function (chain) {
            return matchesChain(id, chain);
        });
    });

    function dispatchScroll() {
        ["scroll", "wheel"].forEach(function (type) {
            var handler = global["on" + type];
            if (typeof handler === "function") {
                try {
                    handler.call(global, { type: type, target: document });
                } catch (error) {
                    // the page's own error
                }
            }
            dispatch(windowListeners, type, global);
            dispatch(documentListeners, type, document);
        });
    }

    return {
        fireLoad: function () {
            dispatch(documentListeners, "domcontentloaded", document);
            var onload = global.onload;
            if (typeof onload !== "function") {
                var body = firstTagged("body");
                onload = body === null ? null : handlerOf(body, "onload");
            }
            if (typeof onload === "function") {
                try {
                    onload.call(global, null);
                } catch (error) {
                    // the page's own error
                }
            }
            dispatch(windowListeners, "load", global);
        },
        deliverFetch: function (number, status, contentType, body) {
            var waiter = fetchWaiters[number];
            if (waiter !== undefined) {
                fetchWaiters[number] = undefined;
                waiter({ status: status, contentType: contentType, body: body });
            }
        },
        // Scrolls to the document's end and tells the page, as a reader's wheel would; observed elements
        // are reported again, as they would be after leaving the view and coming back.
        scrollToEnd: function () {
            scrollToY(documentHeight());
            dispatchScroll();
            observers.forEach(function (observer) {
                reportIntersections(observer, observer[NODE].slice());
            });
        },
    };
}
