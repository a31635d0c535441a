// ESLint for the page's JavaScript and its build scripts: the recommended rules, and the rule
// that keeps dxf-viewer's private parts behind its adapter.
//
//     node node_modules/eslint/bin/eslint.js --max-warnings 0 .
import js from "@eslint/js"
import globals from "globals"

export default [
    js.configs.recommended,
    {
        files: ["src/**/*.js"],
        languageOptions: {globals: {...globals.browser, ...globals.worker}},
        rules: {
            // An argument a hook of the adapter's does not use is written _name.
            "no-unused-vars": ["error", {argsIgnorePattern: "^_"}],
            "no-restricted-imports": ["error", {patterns: [{
                group: ["dxf-viewer/*", "opentype.js"],
                message: "the page reaches into dxf-viewer only through src/dxf_viewer_adapter.js",
            }]}],
        },
    },
    {
        // The adapter, and the parser's reader that its build half swaps in.
        files: ["src/dxf_viewer_adapter.js", "src/dxf_scanner.js"],
        rules: {"no-restricted-imports": "off"},
    },
    {
        files: ["**/*.mjs"],
        languageOptions: {globals: globals.node},
    },
]
