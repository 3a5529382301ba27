#include "shell/app_context.h"

#include <gtest/gtest.h>

#include <vector>

namespace brisvale::shell {
namespace {

const std::vector<EmbeddedFile> kPage = {{"index.html", "<!doctype html>"},
                                         {"assets/index-abc.js", "export {}"}};

TEST(AppContext, ReadsTheBuiltInConfiguration) {
  const AppContext ctx = build_app_context(embedded_config(), kPage);
  EXPECT_EQ(ctx.product_name, "Brisvale");
  EXPECT_EQ(ctx.version, "0.2.0");
  EXPECT_EQ(ctx.identifier, "com.brisvale.desktop");
  EXPECT_EQ(ctx.window.label, "main");
  EXPECT_EQ(ctx.window.url, "index.html");
  EXPECT_EQ(ctx.window.title, "Brisvale");
  EXPECT_EQ(ctx.window.width, 1380);
  EXPECT_EQ(ctx.window.height, 900);
  EXPECT_EQ(ctx.window.min_width, 1024);
  EXPECT_EQ(ctx.window.min_height, 680);
  EXPECT_EQ(ctx.csp,
            "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
            "font-src 'self' data:; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self' "
            "blob:; connect-src ipc:");
  EXPECT_FALSE(ctx.icon_svg.empty());
  ASSERT_NE(ctx.assets.find("/assets/index-abc.js"), nullptr);
  EXPECT_EQ(*ctx.assets.find("/assets/index-abc.js"), "export {}");
  EXPECT_EQ(ctx.assets.find("/assets/other.js"), nullptr);
}

TEST(AppContext, GrantsTheMainWindowOnlyMessageOpenAndSave) {
  const AppContext ctx = build_app_context(embedded_config(), kPage);
  struct Case {
    const char* window;
    const char* command;
    bool granted;
  };
  for (const Case& c : std::vector<Case>{
           {"main", "plugin:dialog|message", true},
           {"main", "plugin:dialog|open", true},
           {"main", "plugin:dialog|save", true},
           {"main", "plugin:dialog|confirm", false},
           {"main", "plugin:dialog|ask", false},
           {"main", "plugin:opener|open_url", false},
           {"main", "plugin:opener|open_path", false},
           {"main", "plugin:dialog|", false},
           {"main", "plugin:dialog", false},
           {"main", "dialog|open", false},
           {"other", "plugin:dialog|open", false},
       }) {
    EXPECT_EQ(ctx.capability.grants(c.window, c.command), c.granted)
        << c.window << " " << c.command;
  }
}

TEST(AppContext, FailsWithoutThePage) {
  const std::vector<EmbeddedFile> no_index = {{"assets/index-abc.js", ""}};
  EXPECT_THROW(build_app_context(embedded_config(), no_index), std::runtime_error);
  const std::vector<EmbeddedFile> bad_config = {{"app.json", "{"}};
  EXPECT_THROW(build_app_context(bad_config, kPage), std::runtime_error);
}

TEST(AppContext, GivesContentTypesByExtension) {
  struct Case {
    const char* path;
    const char* type;
  };
  for (const Case& c : std::vector<Case>{
           {"/index.html", "text/html; charset=utf-8"},
           {"/assets/index-x.js", "text/javascript; charset=utf-8"},
           {"/assets/pdf.worker-x.mjs", "text/javascript; charset=utf-8"},
           {"/assets/index-x.css", "text/css; charset=utf-8"},
           {"/assets/geist-latin-wght-normal-x.woff2", "font/woff2"},
           {"/assets/favicon-x.PNG", "image/png"},
           {"/assets/x.svg", "image/svg+xml"},
           {"/assets/x.wasm", "application/wasm"},
           {"/assets.d/noext", "application/octet-stream"},
           {"/assets/unknown.xyz", "application/octet-stream"},
       }) {
    EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
  }
}

}  // namespace
}  // namespace brisvale::shell
