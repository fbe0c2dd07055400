// The page: its controls make demarre-cli's arguments, the engine (run.cpp,
// in WebAssembly) runs the command line's own code on them, and the page
// shows the text it writes. No rule of the calculator lives here: a value is
// checked, converted and solved by the engine, and its messages are shown as
// they are.
'use strict';

const QUANTITIES = [
  {name: 'diameter', label: 'Diameter', units: {metric: ['mm', 'cm', 'm', 'in'], imperial: ['in', 'mm', 'cm', 'm']}},
  {name: 'weight', label: 'Weight', units: {metric: ['kg', 'g', 'lb'], imperial: ['lb', 'kg', 'g']}},
  {name: 'angle', label: 'Angle', units: {metric: ['deg', 'rad'], imperial: ['deg', 'rad']}},
  {name: 'thickness', label: 'Thickness', units: {metric: ['mm', 'cm', 'm', 'in'], imperial: ['in', 'mm', 'cm', 'm']}},
  {name: 'kfactor', label: 'K factor', units: {metric: [''], imperial: ['']}},
  {name: 'strike', label: 'Strike velocity', units: {metric: ['m/s', 'ft/s'], imperial: ['ft/s', 'm/s']}},
];
const NAMES = QUANTITIES.map((q) => q.name);
const DEFAULTS = {diameter: '57', weight: '3.14', angle: '0', thickness: '114', kfactor: '2400', strike: ''};
const DRAG_TABLES = ['1938', '1940', 'KD1', 'KD2', 'KD6', 'KD7', 'KD8', 'G1', 'G2', 'G5', 'G6', 'G7', 'G8', 'GI', 'GS'];
// Where the page puts a command's arguments for run.cpp, where run.cpp
// leaves its standard output and error, and where the page puts the files
// a command reads.
const ARGS_FILE = '/tmp/demarre-args';
const OUT_FILE = '/tmp/demarre-out';
const ERR_FILE = '/tmp/demarre-err';
const ROWS_FILE = '/tmp/rows.csv';
const FIT_FILE = '/tmp/firings.csv';
const RESIDUALS_FILE = '/tmp/residuals.csv';

const $ = (id) => document.getElementById(id);
let engine = null;

// Runs demarre-cli with `args`: {status, out, err}.
function run(args) {
  engine.FS.writeFile(ARGS_FILE, args.map((a) => a + '\0').join(''));
  const status = engine._demarre_run();
  const text = (file) => engine.FS.readFile(file, {encoding: 'utf8'});
  return {status, out: text(OUT_FILE), err: text(ERR_FILE)};
}

// A command as a shell would take it, for the line under each answer.
function shellWords(args) {
  return ['demarre-cli', ...args].map((a) => (/^[\w@%+=:,./-]+$/.test(a) ? a : "'" + a.replace(/'/g, "'\\''") + "'")).join(' ');
}

function showCommand(id, args) {
  $(id).textContent = shellWords(args);
  $(id).dataset.args = JSON.stringify(args);
}

// What a command wrote to standard error: its warnings (without the
// program's name), and the rest, its message, without the usage that
// follows a usage error.
function warningsOf(err) {
  return err.split('\n').filter((l) => / warning: /.test(l)).map((l) => l.replace(/^demarre-cli( \w+)?: warning: /, ''));
}
function messageOf(err) {
  const lines = [];
  for (const l of err.split('\n')) {
    if (l.startsWith('Usage') || l.startsWith('Run with --help')) break;
    if (l && !/ warning: /.test(l)) lines.push(l.replace(/^demarre-cli( \w+)?: /, ''));
  }
  return lines.join('\n');
}

function setMessage(id, text, isError) {
  $(id).textContent = text;
  $(id).className = isError ? 'error' : '';
}

function setStrip(id, lines) {
  $(id).hidden = lines.length === 0;
  $(id).textContent = lines.join('\n');
}

// CSV as the engine writes it: quoted cells, LF, CR LF or lone CR.
function parseCsv(text) {
  const rows = [];
  let row = [];
  let cell = '';
  let quoted = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') {
        cell += '"';
        ++i;
      } else if (c === '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c === '"') {
      quoted = true;
    } else if (c === ',') {
      row.push(cell);
      cell = '';
    } else if (c === '\n' || c === '\r') {
      if (c === '\r' && text[i + 1] === '\n') ++i;
      row.push(cell);
      rows.push(row);
      row = [];
      cell = '';
    } else {
      cell += c;
    }
  }
  if (cell !== '' || row.length) {
    row.push(cell);
    rows.push(row);
  }
  return rows;
}

function showTable(table, rows) {
  table.textContent = '';
  if (rows.length === 0) return;
  const head = table.createTHead().insertRow();
  for (const h of rows[0]) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = h;
    head.appendChild(th);
  }
  const body = table.createTBody();
  for (const row of rows.slice(1)) {
    const tr = body.insertRow();
    for (const cell of row) tr.insertCell().textContent = cell;
  }
}

const COLOURS = ['#1f5fa8', '#c0392b', '#23883b', '#7b3fa0', '#b35900', '#5d4037'];

function drawChart(container, old, xLabel, yLabel, x, series) {
  if (old) old.destroy();
  container.textContent = '';
  if (x.length === 0) return null;
  const width = Math.max(240, Math.min(container.clientWidth || 640, 900));
  const opts = {
    width, height: 300,
    scales: {x: {time: false}},
    axes: [{label: xLabel}, {label: yLabel}],
    series: [{label: xLabel}, ...series.map((s, i) => ({
      label: s.label, stroke: COLOURS[i % COLOURS.length], width: 2,
      points: {show: !!s.points, size: 7}, paths: s.points ? () => null : undefined,
    }))],
  };
  return new uPlot(opts, [x, ...series.map((s) => s.values)], container);
}

function download(bytes, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([bytes], {type: 'text/csv'}));
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
}

// --- Settings shared by every tab ---------------------------------------

function settingsArgs() {
  const args = ['--units', $('units').value,
    '--exponents', [$('exp-d').value, $('exp-b').value, $('exp-m').value].map((v) => v.trim()).join(','),
    '--obliquity-exponent', $('exp-a').value.trim()];
  if ($('k-units').value) args.push('--k-units', $('k-units').value);
  return args;
}

// --- Solve --------------------------------------------------------------

function buildRows() {
  const body = $('quantities').tBodies[0];
  for (const q of QUANTITIES) {
    const tr = body.insertRow();
    tr.innerHTML = `<th scope="row"><label for="v-${q.name}">${q.label}</label></th>
      <td><input id="v-${q.name}" inputmode="decimal" autocomplete="off" spellcheck="false"></td>
      <td><select id="u-${q.name}" aria-label="${q.label} unit"></select></td>
      <td><input type="radio" name="solve-for" id="s-${q.name}" value="${q.name}" aria-label="Solve for ${q.label}"></td>`;
  }
}

function fillUnits() {
  const system = $('units').value;
  for (const q of QUANTITIES) {
    const select = $('u-' + q.name);
    const keep = select.value;
    select.innerHTML = q.units[system].map((u) => `<option value="${u}">${u || '(none)'}</option>`).join('');
    if (select.dataset.chosen && q.units[system].includes(keep)) select.value = keep;
  }
}

function solvedName() {
  const r = document.querySelector('input[name="solve-for"]:checked');
  return r ? r.value : 'strike';
}

// A value as typed, with its row's unit unless it carries one.
function valueWithUnit(name) {
  const text = $('v-' + name).value.trim();
  const unit = $('u-' + name).value;
  return unit && /[0-9.]$/.test(text) ? text + ' ' + unit : text;
}

function givenArgs(except) {
  const args = [];
  for (const q of QUANTITIES) {
    if (!except.includes(q.name)) args.push('--' + q.name, valueWithUnit(q.name));
  }
  return args;
}

function solve() {
  const solved = solvedName();
  for (const q of QUANTITIES) {
    const input = $('v-' + q.name);
    input.readOnly = q.name === solved;
    input.setAttribute('aria-readonly', q.name === solved);
  }
  const args = ['solve', ...settingsArgs(), ...givenArgs([solved])];
  showCommand('solve-command', args);
  const r = run([...args, '--working']);
  setStrip('warnings', warningsOf(r.err));
  const result = $('result');
  if (r.status === 0) {
    const lines = r.out.split('\n');
    result.textContent = lines[0];
    result.className = 'answer';
    $('working').textContent = lines.slice(1).join('\n').trimEnd();
    const json = JSON.parse(run([...args, '--json']).out);
    result.dataset.value = json.value;
    $('v-' + solved).value = lines[0].split(' ')[1];
  } else {
    result.textContent = messageOf(r.err);
    result.className = 'answer error';
    delete result.dataset.value;
    $('working').textContent = '';
    $('v-' + solved).value = '';
  }
  saveState();
}

// --- Sweep --------------------------------------------------------------

let sweepBytes = null;
let sweepPlot = null;

function sweep() {
  const solved = solvedName();
  const q1 = $('vary1-q').value;
  const q2 = $('vary2-q').value;
  const args = ['sweep', ...settingsArgs(), ...givenArgs([solved, q1, q2]), '--vary', q1 + '=' + $('vary1').value.trim()];
  if (q2) args.push('--vary', q2 + '=' + $('vary2').value.trim());
  if (q2 && $('paired').checked) args.push('--zip');
  showCommand('sweep-command', args);
  const r = run(args);
  setStrip('sweep-warnings', warningsOf(r.err));
  if (r.status !== 0) {
    setMessage('sweep-message', messageOf(r.err), true);
    $('sweep-table').textContent = '';
    sweepBytes = null;
    sweepPlot = drawChart($('sweep-chart'), sweepPlot, '', '', [], []);
    saveState();
    return;
  }
  setMessage('sweep-message', '', false);
  sweepBytes = engine.FS.readFile(OUT_FILE);
  const rows = parseCsv(r.out);
  showTable($('sweep-table'), rows);
  // The solved quantity against the first varied one, a line per value of
  // the second (crossed) or one line (paired).
  const header = rows[0];
  const col = (name) => NAMES.indexOf(name);
  const x = [];
  const groups = new Map();
  for (const row of rows.slice(1)) {
    const xv = Number(row[col(q1)]);
    if (!x.includes(xv)) x.push(xv);
    const key = q2 && !$('paired').checked ? header[col(q2)] + ' = ' + row[col(q2)] : header[col(solved)];
    if (!groups.has(key)) groups.set(key, new Map());
    groups.get(key).set(xv, row[col(solved)] === '' ? null : Number(row[col(solved)]));
  }
  const order = x.map((v, i) => i).sort((a, b) => x[a] - x[b]);
  const xs = order.map((i) => x[i]);
  const series = [...groups].map(([label, m]) => ({label, values: xs.map((v) => (m.has(v) ? m.get(v) : null))}));
  sweepPlot = drawChart($('sweep-chart'), sweepPlot, header[col(q1)], header[col(solved)], xs, series);
  saveState();
}

// --- Rows ---------------------------------------------------------------

let rowsInput = null;
let rowsBytes = null;

function solveRows() {
  if (rowsInput === null) return;
  engine.FS.writeFile(ROWS_FILE, rowsInput);
  // One thread: the page has one.
  const args = ['solve', '--csv', ROWS_FILE, ...settingsArgs(), '--jobs', '1'];
  $('rows-table').dataset.args = JSON.stringify(args);
  const r = run(args);
  if (r.status !== 0) {
    setMessage('rows-message', messageOf(r.err), true);
    $('rows-table').textContent = '';
    rowsBytes = null;
    $('rows-csv').disabled = true;
    return;
  }
  rowsBytes = engine.FS.readFile(OUT_FILE);
  const rows = parseCsv(r.out);
  const failed = rows.slice(1).filter((row) => row.length > 1 && row[rows[0].indexOf('status')]).length;
  setMessage('rows-message', `${Math.max(rows.length - 1, 0)} rows, ${failed} not solved (see status).`, false);
  showTable($('rows-table'), rows);
  $('rows-csv').disabled = false;
}

// --- Fit ----------------------------------------------------------------

let fitPlot = null;
let fitInput = null;

function fit() {
  if (fitInput === null) return;
  engine.FS.writeFile(FIT_FILE, fitInput);
  const free = ['diameter', 'thickness', 'weight'].filter((n) => $('free-' + n).checked);
  const args = ['fit', FIT_FILE, ...settingsArgs()];
  if (free.length) args.push('--free', free.join(','));
  $('fit-report').dataset.args = JSON.stringify(args);
  const r = run([...args, '--residuals', RESIDUALS_FILE]);
  setStrip('fit-skipped', r.status === 0 ? r.err.split('\n').filter((l) => l).map((l) => l.replace(/^demarre-cli fit: /, '')) : []);
  if (r.status !== 0) {
    setMessage('fit-message', messageOf(r.err), true);
    $('fit-report').textContent = '';
    $('fit-table').textContent = '';
    fitPlot = drawChart($('fit-chart'), fitPlot, '', '', [], []);
    return;
  }
  setMessage('fit-message', '', false);
  $('fit-report').textContent = r.out.trimEnd();
  const rows = parseCsv(engine.FS.readFile(RESIDUALS_FILE, {encoding: 'utf8'}));
  showTable($('fit-table'), rows);
  const points = rows.slice(1).map((row) => [Number(row[2]), Number(row[1])]).sort((a, b) => a[0] - b[0]);
  const x = points.map((p) => p[0]);
  fitPlot = drawChart($('fit-chart'), fitPlot, 'fitted strike', 'observed strike', x,
    [{label: 'observed', values: points.map((p) => p[1]), points: true}, {label: 'fitted = observed', values: x}]);
}

// --- Range --------------------------------------------------------------

let rangePlot = null;

function gunArgs() {
  return ['--diameter', $('r-diameter').value.trim(), '--weight', $('r-weight').value.trim(),
    '--muzzle', $('r-muzzle').value.trim(), '--drag', $('r-drag').value,
    '--form-factor', $('r-form').value.trim(), '--range-units', $('r-range-units').value,
    ...settingsArgs(), '--kfactor', $('r-kfactor').value.trim()];
}

function range() {
  const tableArgs = ['range', ...gunArgs(), '--ranges', $('r-ranges').value.trim()];
  const zoneArgs = ['zone', ...gunArgs(), '--belt', $('r-belt').value.trim(), '--deck', $('r-deck').value.trim()];
  showCommand('range-command', tableArgs);
  $('zone').dataset.args = JSON.stringify(zoneArgs);
  const z = run(zoneArgs);
  if (z.status === 0) setMessage('zone', z.out.trimEnd(), false);
  else setMessage('zone', messageOf(z.err), true);
  $('zone').classList.add('answer');
  const r = run(tableArgs);
  if (r.status !== 0) {
    setMessage('range-message', messageOf(r.err), true);
    $('range-table').textContent = '';
    rangePlot = drawChart($('range-chart'), rangePlot, '', '', [], []);
    saveState();
    return;
  }
  setMessage('range-message', messageOf(r.err), false);
  const rows = parseCsv(r.out);
  showTable($('range-table'), rows);
  const header = rows[0];
  const x = rows.slice(1).map((row) => Number(row[0]));
  const series = header.map((h, i) => [h, i]).filter(([h]) => /^(belt|deck)_/.test(h))
    .map(([h, i]) => ({label: h, values: rows.slice(1).map((row) => (row[i] === '' ? null : Number(row[i])))}));
  rangePlot = drawChart($('range-chart'), rangePlot, header[0], 'plate perforated', x, series);
  saveState();
}

// --- Files, by choosing or dropping ------------------------------------------

function takeFile(file, then) {
  file.arrayBuffer().then((buffer) => then(new Uint8Array(buffer)));
}

function dropZone(zone, input, then) {
  input.addEventListener('change', () => input.files[0] && takeFile(input.files[0], then));
  zone.addEventListener('dragover', (e) => {
    e.preventDefault();
    zone.classList.add('over');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('over'));
  zone.addEventListener('drop', (e) => {
    e.preventDefault();
    zone.classList.remove('over');
    if (e.dataTransfer.files[0]) takeFile(e.dataTransfer.files[0], then);
  });
}

// --- The address keeps the inputs ----------------------------------------------

const KEPT = ['units', 'k-units', 'exp-d', 'exp-b', 'exp-m', 'exp-a', 'vary1-q', 'vary1', 'vary2-q', 'vary2',
  'r-diameter', 'r-weight', 'r-muzzle', 'r-drag', 'r-form', 'r-ranges', 'r-range-units', 'r-kfactor', 'r-belt', 'r-deck'];

function currentTab() {
  return document.querySelector('[role=tab][aria-selected=true]').id.slice(4);
}

function saveState() {
  const p = new URLSearchParams();
  for (const q of QUANTITIES) {
    p.set(q.name, $('v-' + q.name).value);
    if ($('u-' + q.name).dataset.chosen) p.set(q.name + '-unit', $('u-' + q.name).value);
  }
  p.set('solve', solvedName());
  for (const id of KEPT) p.set(id, $(id).value);
  if ($('paired').checked) p.set('paired', '1');
  p.set('tab', currentTab());
  history.replaceState(null, '', '#' + p.toString());
}

function loadState() {
  const p = new URLSearchParams(location.hash.slice(1));
  for (const id of KEPT) if (p.has(id)) $(id).value = p.get(id);
  fillUnits();
  for (const q of QUANTITIES) {
    $('v-' + q.name).value = p.has(q.name) ? p.get(q.name) : DEFAULTS[q.name];
    if (p.has(q.name + '-unit')) {
      $('u-' + q.name).dataset.chosen = '1';
      $('u-' + q.name).value = p.get(q.name + '-unit');
    }
  }
  const solved = p.get('solve') || 'strike';
  ($('s-' + solved) || $('s-strike')).checked = true;
  if (p.get('paired') === '1') $('paired').checked = true;
  const tab = p.get('tab') || 'solve';
  return $('tab-' + tab) ? tab : 'solve';
}

// --- Tabs ---------------------------------------------------------------

const SHOW = {solve, sweep, range};

function showTab(name) {
  for (const tab of document.querySelectorAll('[role=tab]')) {
    const on = tab.id === 'tab-' + name;
    tab.setAttribute('aria-selected', on);
    tab.tabIndex = on ? 0 : -1;
    $(tab.getAttribute('aria-controls')).hidden = !on;
  }
  $('settings').hidden = name === 'about';
  if (SHOW[name]) SHOW[name]();
  else saveState();
}

function setUpTabs() {
  const tabs = [...document.querySelectorAll('[role=tab]')];
  for (const tab of tabs) {
    tab.addEventListener('click', () => showTab(tab.id.slice(4)));
    tab.addEventListener('keydown', (e) => {
      const i = tabs.indexOf(tab);
      const step = {ArrowRight: 1, ArrowLeft: tabs.length - 1}[e.key];
      const next = step ? tabs[(i + step) % tabs.length] : e.key === 'Home' ? tabs[0] : e.key === 'End' ? tabs[tabs.length - 1] : null;
      if (next) {
        e.preventDefault();
        next.focus();
        showTab(next.id.slice(4));
      }
    });
  }
}

// Whatever the settings change, the tab shown answers again.
function refresh() {
  const tab = currentTab();
  if (tab === 'rows') solveRows();
  else if (tab === 'fit') fit();
  else if (SHOW[tab]) SHOW[tab]();
}

function start(module) {
  engine = module;
  buildRows();
  const names = QUANTITIES.map((q) => `<option value="${q.name}">${q.label}</option>`).join('');
  $('vary1-q').innerHTML = names;
  $('vary1-q').value = 'thickness';
  $('vary2-q').innerHTML += names;
  $('vary2-q').value = 'angle';
  $('r-drag').innerHTML = DRAG_TABLES.map((t) => `<option>${t}</option>`).join('');
  const tab = loadState();
  $('loading').hidden = true;

  $('settings').addEventListener('input', refresh);
  $('units').addEventListener('change', () => {
    fillUnits();
    refresh();
  });
  $('classic').addEventListener('click', () => {
    [$('exp-d').value, $('exp-b').value, $('exp-m').value, $('exp-a').value] = ['0.75', '0.7', '0.5', '1'];
    refresh();
  });
  for (const q of QUANTITIES) {
    $('u-' + q.name).addEventListener('change', (e) => {
      e.target.dataset.chosen = '1';
    });
  }
  $('solve').addEventListener('input', solve);
  $('solve').addEventListener('change', solve);
  $('sweep').addEventListener('input', sweep);
  $('sweep').addEventListener('change', sweep);
  $('sweep-csv').addEventListener('click', () => sweepBytes && download(sweepBytes, 'sweep.csv'));
  dropZone($('rows-drop'), $('rows-file'), (bytes) => {
    rowsInput = bytes;
    solveRows();
  });
  $('rows-csv').addEventListener('click', () => rowsBytes && download(rowsBytes, 'solved.csv'));
  dropZone($('fit-drop'), $('fit-file'), (bytes) => {
    fitInput = bytes;
    fit();
  });
  for (const n of ['diameter', 'thickness', 'weight']) $('free-' + n).addEventListener('change', fit);
  let pending = 0;
  // A range table flies a trajectory per row: it answers once typing pauses.
  const later = () => {
    clearTimeout(pending);
    pending = setTimeout(range, 150);
  };
  $('range').addEventListener('input', later);
  $('range').addEventListener('change', later);
  setUpTabs();
  // The Solve tab answers even when another is shown: its fields feed the
  // sweep, and a link to another tab still fills them.
  if (tab !== 'solve') solve();
  showTab(tab);
  window.demarreReady = performance.now();
}

createDemarre().then(start);
