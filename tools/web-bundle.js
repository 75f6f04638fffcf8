#!/usr/bin/env node
// Joins the page's ES modules into the one script the program is linked with (--pre-js):
// the modules in the order a browser would run them (each after the ones it imports), in one
// function scope, as `var KeltaPage`, the entry's `page`. Before that it checks what the
// browser would: every import names an export, no module writes a binding it imported, and
// no module uses another's name without importing it (one scope would hide that).
// Usage: node tools/web-bundle.js MODULE_DIR OUTPUT
'use strict';

const fs = require('fs');
const path = require('path');
const acorn = require('acorn');
const findGlobals = require('acorn-globals');
const walk = require('acorn-walk');

const ENTRY = 'start.js';
const PARSE = { ecmaVersion: 2022, sourceType: 'module' };

function fail(text) {
  console.error(`web-bundle: ${text}`);
  process.exit(1);
}

function declaredNames(node) {
  if (node.type === 'FunctionDeclaration' || node.type === 'ClassDeclaration') return [node.id.name];
  if (node.type === 'VariableDeclaration') {
    return node.declarations.map((d) => {
      if (d.id.type !== 'Identifier') fail(`a destructured top-level declaration at ${d.start}`);
      return d.id.name;
    });
  }
  return [];
}

// One module: its text, top-level names, exports and imports ({ from, names }).
function readModule(dir, file) {
  const text = fs.readFileSync(path.join(dir, file), 'utf8');
  let ast;
  try {
    ast = acorn.parse(text, PARSE);
  } catch (err) {
    fail(`${file}: ${err.message}`);
  }
  const module = { file, text, ast, names: new Set(), exports: new Set(), imports: [] };
  for (const node of ast.body) {
    if (node.type === 'ImportDeclaration') {
      const names = node.specifiers.map((s) => {
        if (s.type !== 'ImportSpecifier' || s.imported.name !== s.local.name) {
          fail(`${file}: only plain named imports ({ a, b }) are joined`);
        }
        return s.local.name;
      });
      const from = node.source.value;
      if (!/^\.\/[\w-]+\.js$/.test(from)) fail(`${file}: imports ${from}, not a module beside it`);
      module.imports.push({ from: from.slice(2), names, node });
    } else if (node.type === 'ExportNamedDeclaration') {
      if (!node.declaration) fail(`${file}: only exported declarations are joined`);
      for (const name of declaredNames(node.declaration)) {
        module.names.add(name);
        module.exports.add(name);
      }
    } else if (node.type === 'ExportDefaultDeclaration' || node.type === 'ExportAllDeclaration') {
      fail(`${file}: only named exports are joined`);
    } else {
      for (const name of declaredNames(node)) module.names.add(name);
    }
  }
  return module;
}

function check(modules) {
  const owner = new Map();
  for (const m of modules.values()) {
    for (const name of m.names) {
      if (owner.has(name)) fail(`${name} is declared in both ${owner.get(name)} and ${m.file}`);
      owner.set(name, m.file);
    }
  }
  for (const m of modules.values()) {
    const imported = new Map();
    for (const { from, names } of m.imports) {
      const source = modules.get(from);
      if (!source) fail(`${m.file} imports ${from}, which does not exist`);
      for (const name of names) {
        if (!source.exports.has(name)) fail(`${m.file} imports ${name}, which ${from} does not export`);
        imported.set(name, from);
      }
    }
    for (const use of findGlobals(m.ast)) {
      if (owner.has(use.name) && !imported.has(use.name)) {
        fail(`${m.file} uses ${use.name} of ${owner.get(use.name)} without importing it`);
      }
    }
    // An imported binding is read-only (a name of the same spelling declared inside a
    // function is taken for it too: rename the one inside).
    const written = (target) => {
      if (target.type === 'Identifier' && imported.has(target.name)) {
        fail(`${m.file} writes ${target.name}, a binding it imported from ${imported.get(target.name)}`);
      }
    };
    walk.simple(m.ast, {
      AssignmentExpression: (node) => written(node.left),
      UpdateExpression: (node) => written(node.argument),
    });
  }
}

// The order the browser evaluates them in: each module after those it imports.
function evaluationOrder(modules) {
  const order = [];
  const seen = new Set();
  const visit = (file) => {
    if (seen.has(file)) return;
    seen.add(file);
    for (const { from } of modules.get(file).imports) visit(from);
    order.push(modules.get(file));
  };
  visit(ENTRY);
  for (const file of modules.keys()) {
    if (!seen.has(file)) fail(`${file} is imported by no module the page runs`);
  }
  return order;
}

// The module's text without its imports and with its exports as plain declarations.
function joined(m) {
  const cuts = [];
  for (const node of m.ast.body) {
    if (node.type === 'ImportDeclaration') {
      let end = node.end;
      while (m.text[end] === '\n') end++;
      cuts.push([node.start, end]);
    } else if (node.type === 'ExportNamedDeclaration') {
      cuts.push([node.start, node.declaration.start]);
    }
  }
  let text = '';
  let at = 0;
  for (const [start, end] of cuts) {
    text += m.text.slice(at, start);
    at = end;
  }
  return text + m.text.slice(at);
}

function main() {
  const [dir, output] = process.argv.slice(2);
  if (!dir || !output) fail('usage: node tools/web-bundle.js MODULE_DIR OUTPUT');
  const modules = new Map();
  for (const file of fs.readdirSync(dir).filter((f) => f.endsWith('.js')).sort()) {
    modules.set(file, readModule(dir, file));
  }
  if (!modules.has(ENTRY)) fail(`${ENTRY} is missing`);
  if (!modules.get(ENTRY).exports.has('page')) fail(`${ENTRY} exports no page`);
  check(modules);
  const parts = evaluationOrder(modules).map((m) => `// ---- ${m.file} ----\n${joined(m)}`);
  const script = `// Joined by tools/web-bundle.js from ${path.basename(dir)}/*.js: edit those.\n` +
                 `var KeltaPage = (function () {\n'use strict';\n\n${parts.join('\n')}\n` +
                 `return page;\n})();\n`;
  fs.writeFileSync(output + '.tmp', script);
  fs.renameSync(output + '.tmp', output);
}

main();
